// Scrubbing of error texts and the hooks that route uncaught errors into the ring.
#include "support/error_log.h"

#include <QRegularExpression>
#include <QtGlobal>

#include <cstdio>
#include <exception>
#include <typeinfo>

#if defined(__GLIBC__)
#include <execinfo.h>
#include <cstdlib>
#endif

namespace {

const QString redacted = QStringLiteral("[redacted]");

struct ScrubRule
{
    QRegularExpression pattern;
    QString replacement;
};

// A secret's name and what joins it to its value (groups 1 and 2), case-insensitive.
const QString namedSecret = QStringLiteral(
    "(?i)(?<![A-Za-z0-9])((?:x-)?api[_-]?key|apikey|key|access[_-]?token|refresh[_-]?token|id[_-]?token|token|"
    "secret|password|passwd|pwd)([\"']?\\s*[:=]\\s*)");

const std::vector<ScrubRule> &scrubRules()
{
    using RE = QRegularExpression;
    static const std::vector<ScrubRule> rules = {
        // "Bearer <token>" in headers and messages.
        {RE(QStringLiteral("\\bBearer\\s+[A-Za-z0-9\\-._~+/]+=*"), RE::CaseInsensitiveOption),
         QStringLiteral("Bearer ") + redacted},
        // Signed tokens (three base64url parts, the first starting with '{"').
        {RE(QStringLiteral("\\beyJ[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]*")), redacted},
        // Provider API keys by their well-known forms.
        {RE(QStringLiteral("\\b(?:sk|pk|rk)-[A-Za-z0-9_-]{16,}")), redacted},
        {RE(QStringLiteral("\\bAIza[0-9A-Za-z_-]{30,}")), redacted},
        {RE(QStringLiteral("\\bxai-[A-Za-z0-9_-]{16,}")), redacted},
        // Other schemes of an Authorization header ("Basic <base64>", "Digest ..."): the rest of the line.
        {RE(QStringLiteral("\\b(Authorization\\s*:\\s*+)(?!Bearer\\s)[^\\r\\n]+"), RE::CaseInsensitiveOption),
         QStringLiteral("\\1") + redacted},
        {RE(QStringLiteral("\\bBasic\\s+[A-Za-z0-9+/]{8,}=*")), QStringLiteral("Basic ") + redacted},
        // "apikey=...", "client_secret: ...", "key=..." and the like, in URLs, JSON and headers. The
        // name may follow "_" or "-" (no word boundary there). A quoted value is redacted to its
        // closing quote, any other to the end of the query value or of the line.
        {RE(namedSecret + QStringLiteral("\"(?:\\\\.|[^\"\\\\\\r\\n])*\"?")), QStringLiteral("\\1\\2\"") + redacted + QStringLiteral("\"")},
        {RE(namedSecret + QStringLiteral("'(?:\\\\.|[^'\\\\\\r\\n])*'?")), QStringLiteral("\\1\\2'") + redacted + QStringLiteral("'")},
        {RE(namedSecret + QStringLiteral("(?![\"'\\s])[^&\\r\\n]+")), QStringLiteral("\\1\\2") + redacted},
        {RE(QStringLiteral("[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}")), QStringLiteral("[email]")},
    };
    return rules;
}

QString stackTrace()
{
#if defined(__GLIBC__)
    void *frames[48];
    const int count = backtrace(frames, 48);
    char **symbols = backtrace_symbols(frames, count);
    if (!symbols)
        return {};
    QStringList lines;
    for (int i = 1; i < count; ++i) // skip this function
        lines << QString::fromLocal8Bit(symbols[i]);
    std::free(symbols);
    return lines.join(QLatin1Char('\n'));
#else
    return {};
#endif
}

QString currentExceptionText()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return QStringLiteral("terminate called without an active exception");
    try {
        std::rethrow_exception(current);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("unknown exception");
    }
}

QtMessageHandler previousMessageHandler = nullptr;
std::terminate_handler previousTerminateHandler = nullptr;

void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        ErrorLog::instance()._add(QStringLiteral("Qt error: ") + message + QLatin1Char('\n') + stackTrace());
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
}

void terminateHandler()
{
    const QString text = currentExceptionText();
    ErrorLog::recordUncaught(text);
    // The process ends here: leave the line where a developer can see it too.
    std::fprintf(stderr, "Uncaught error: %s\n", qPrintable(ErrorLog::scrub(text)));
    if (previousTerminateHandler)
        previousTerminateHandler();
    std::abort();
}

} // namespace

QString ErrorLog::scrub(const QString &text)
{
    QString result = text;
    for (const ScrubRule &rule : scrubRules())
        result.replace(rule.pattern, rule.replacement);
    return result;
}

void ErrorLog::recordUncaught(const QString &error)
{
    instance()._add(QStringLiteral("Uncaught error: ") + error + QLatin1Char('\n') + stackTrace());
}

void installErrorLogHooks()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    previousMessageHandler = qInstallMessageHandler(messageHandler);
    previousTerminateHandler = std::set_terminate(terminateHandler);
}

bool deliverLoggingErrors(const std::function<bool()> &deliver)
{
    try {
        return deliver();
    } catch (const std::exception &error) {
        ErrorLog::recordUncaught(QString::fromUtf8(error.what()));
    } catch (...) {
        ErrorLog::recordUncaught(QStringLiteral("unknown exception"));
    }
    return false;
}
