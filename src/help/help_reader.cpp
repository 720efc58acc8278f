/*
 * Parses one help content file strictly into terms, guides or tutorials, stopping at the first
 * fault with its file and line. The constructor decodes the bytes and splits them into lines;
 * read() then skips the preamble and calls record() until no line is left. record() gathers one
 * header, its fields and its body, and store() checks their values and appends the result to the
 * output. Sections are attached to the guide or tutorial stored last, so the order of records in a
 * file carries meaning.
 */
#include "help/help_reader.h"

#include <QSet>
#include <QStringDecoder>

// what() gives the parts in one text, such as "guides.txt:12: a tab".
HelpContentError::HelpContentError(const QString &file, int line, const QString &message)
    : std::runtime_error((file + QLatin1Char(':') + QString::number(line) + QStringLiteral(": ") + message)
                             .toStdString())
    , _file(file)
    , _line(line)
    , _message(message)
{
}

const QStringList &storedTermCategories()
{
    // "Tool settings" is not accepted as a stored category. A term meant for it leaves the value
    // empty, and shownCategory() fills it in.
    static const QStringList names = {
        QStringLiteral("Bow & equipment"),    QStringLiteral("Arrows"),         QStringLiteral("Tuning & setup"),
        QStringLiteral("Form & mental game"), QStringLiteral("Competition & scoring"), QStringLiteral("Sights & tape"),
        QStringLiteral("Ballistics & hunting"),
    };
    return names;
}

namespace {

enum class RecordKind { term, guide, section, tutorial };

// One record's header and fields before their values are checked. The key stays empty for guides
// and sections, and the line counts from 1 so that store() can report faults at the header.
struct Header
{
    RecordKind kind;
    QString key;
    int line;
    QList<std::pair<QString, QString>> fields;
    QList<int> fieldLines;
};

class Reader
{
public:
    Reader(const QString &file, const QByteArray &data, HelpFile::Kind kind)
        : _file(file)
        , _kind(kind)
    {
        if (data.startsWith("\xEF\xBB\xBF"))
            fail(1, QStringLiteral("the file starts with a byte-order mark"));
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString text = decoder.decode(data);
        // The decoder replaces invalid bytes instead of stopping, so the error state has to be
        // asked for, or damaged text would pass as content.
        if (decoder.hasError())
            fail(1, QStringLiteral("the file is not valid UTF-8"));
        // "a\nb\n" splits into "a", "b" and an empty string, and the last is dropped. An empty
        // file ends up with no lines and gives a result without records.
        _lines = text.split(QLatin1Char('\n'));
        // A final line break ends the last line rather than starting an empty one.
        if (!_lines.isEmpty() && _lines.last().isEmpty())
            _lines.removeLast();
    }

    HelpFile read()
    {
        int i = 0;
        // Before the first record: blank lines and comments only.
        for (; i < _lines.size() && !_lines[i].startsWith(QLatin1Char('@')); ++i) {
            checkLine(i);
            if (!_lines[i].isEmpty() && !_lines[i].startsWith(QLatin1Char('#')))
                fail(i + 1, QStringLiteral("text before the first record"));
        }
        // record() returns the index of the next "@" line or the end, so each pass starts at a
        // header and moves forward by at least one line.
        while (i < _lines.size())
            i = record(i);
        // The result is moved out, so a Reader can be read once only.
        return std::move(_out);
    }

private:
    // Expects a line number counted from 1, while the parsing loops count from 0; hence the i + 1
    // at the calls. Since it does not return, code after a failed check can rely on the condition.
    [[noreturn]] void fail(int line, const QString &message) const { throw HelpContentError(_file, line, message); }

    void checkLine(int i) const
    {
        const QString &l = _lines[i];
        // Carriage returns and tabs also count as spaces, so they are tested before trailing
        // blanks to get their own messages. As a line of blanks alone is refused too, the parser
        // can recognise a blank line by isEmpty().
        if (l.contains(QLatin1Char('\r')))
            fail(i + 1, QStringLiteral("a carriage return (line ends must be LF)"));
        if (l.contains(QLatin1Char('\t')))
            fail(i + 1, QStringLiteral("a tab"));
        if (!l.isEmpty() && l.back().isSpace())
            fail(i + 1, QStringLiteral("trailing blanks"));
    }

    Header header(int i) const
    {
        const QString &l = _lines[i];
        const qsizetype space = l.indexOf(QLatin1Char(' '));
        // For "@term draw weight" the space is at 5, so the word is the 4 characters from 1,
        // "term", and the key is "draw weight". Without a space, the length -1 takes the rest of
        // the line.
        const QString word = l.mid(1, space < 0 ? -1 : space - 1);
        const QString key = space < 0 ? QString() : l.mid(space + 1);
        Header h{RecordKind::term, key, i + 1, {}, {}};
        if (word == QLatin1String("term"))
            h.kind = RecordKind::term;
        else if (word == QLatin1String("guide"))
            h.kind = RecordKind::guide;
        else if (word == QLatin1String("section"))
            h.kind = RecordKind::section;
        else if (word == QLatin1String("tutorial"))
            h.kind = RecordKind::tutorial;
        else
            fail(i + 1, QStringLiteral("unknown header \"@%1\"").arg(word));
        const bool keyed = h.kind == RecordKind::term || h.kind == RecordKind::tutorial;
        if (keyed && key.isEmpty())
            fail(i + 1, QStringLiteral("\"@%1\" needs a key").arg(word));
        if (!keyed && space >= 0)
            fail(i + 1, QStringLiteral("\"@%1\" takes no key").arg(word));
        // Lookups lower-case what they search for and compare it with the stored key, so a key
        // with capitals could not be found. A second blank after "@term" would become part of the
        // key and is refused here too.
        if (h.kind == RecordKind::term && (key != key.toLower() || key.trimmed() != key))
            fail(i + 1, QStringLiteral("a term key is lower case without blanks at its ends"));
        // Sections may appear in guide and tutorial files, and terms only in term files.
        const bool allowed = _kind == HelpFile::Kind::terms       ? h.kind == RecordKind::term
                             : _kind == HelpFile::Kind::guides    ? h.kind == RecordKind::guide || h.kind == RecordKind::section
                                                                  : h.kind == RecordKind::tutorial || h.kind == RecordKind::section;
        if (!allowed)
            fail(i + 1, QStringLiteral("\"@%1\" does not belong in this file").arg(word));
        return h;
    }

    // The value of field `name`, or none; required fields fail when missing.
    std::optional<QString> field(const Header &h, const char *name, bool required) const
    {
        // A field written without a value counts as present: "related:" gives an empty string,
        // while a line left out gives no value.
        for (const auto &[n, v] : h.fields) {
            if (n == QLatin1String(name))
                return v;
        }
        // As fail() throws, a required lookup that returns has a value, which is why store()
        // dereferences the result directly.
        if (required)
            fail(h.line, QStringLiteral("missing field \"%1\"").arg(QLatin1String(name)));
        return std::nullopt;
    }

    // Reads the record whose header is at index i and returns the index of the next header or the
    // end of the file.
    int record(int i)
    {
        checkLine(i);
        Header h = header(i);
        QStringList allowed;
        switch (h.kind) {
        case RecordKind::term: allowed = {"title", "category", "related"}; break;
        case RecordKind::guide: allowed = {"title", "icon", "summary"}; break;
        case RecordKind::tutorial: allowed = {"title", "icon", "summary"}; break;
        case RecordKind::section: allowed = {"title", "diagram"}; break;
        }
        ++i;
        // Field block: "name: value" lines (and comment lines), up to a blank line or the next record.
        for (; i < _lines.size() && !_lines[i].isEmpty() && !_lines[i].startsWith(QLatin1Char('@')); ++i) {
            checkLine(i);
            const QString &l = _lines[i];
            if (l.startsWith(QLatin1Char('#')))
                continue;
            // Only the first colon separates, so "title: Sights: basics" has the value "Sights:
            // basics".
            const qsizetype colon = l.indexOf(QLatin1Char(':'));
            const QString name = colon < 0 ? QString() : l.left(colon);
            if (colon <= 0 || !allowed.contains(name)) {
                // Picks the more helpful message. "colour: red" is reported as an unknown field,
                // while "Keep in mind: aim low" has blanks before its colon and is treated as body
                // text that lacks its blank line.
                if (colon > 0 && !name.contains(QLatin1Char(' ')))
                    fail(i + 1, QStringLiteral("unknown field \"%1\"").arg(name));
                fail(i + 1, QStringLiteral("a field line or a blank line was expected"));
            }
            QString value;
            // In "title: Cam" the colon is at 5, so the value starts at 7. A line that ends at the
            // colon leaves the value empty.
            if (colon + 1 < l.size()) {
                if (l[colon + 1] != QLatin1Char(' '))
                    fail(i + 1, QStringLiteral("a blank must follow \"%1:\"").arg(name));
                value = l.mid(colon + 2);
            }
            for (const auto &existing : std::as_const(h.fields)) {
                if (existing.first == name)
                    fail(i + 1, QStringLiteral("field \"%1\" given twice").arg(name));
            }
            h.fields.append({name, value});
            h.fieldLines.append(i + 1);
        }
        const bool hasBody = h.kind == RecordKind::term || h.kind == RecordKind::section;
        QString body;
        // Remembers the line after the fields, so that an empty body is reported there and not at
        // the place where the search for text ended.
        int blankLine = i + 1;
        if (hasBody) {
            // When the file ends straight after the fields, there is no line i, so the fault is
            // placed on the last line.
            if (i >= _lines.size() || !_lines[i].isEmpty())
                fail(i < _lines.size() ? i + 1 : int(_lines.size()), QStringLiteral("a blank line must come before the body"));
            ++i;
            if (i < _lines.size() && _lines[i].isEmpty())
                fail(i + 1, QStringLiteral("two blank lines in a row"));
            QStringList bodyLines;
            // Unlike in the field block, a line starting with "#" is ordinary text here and stays
            // in the body. A line starting with "@" ends it.
            for (; i < _lines.size() && !_lines[i].startsWith(QLatin1Char('@')); ++i) {
                checkLine(i);
                if (_lines[i].isEmpty() && !bodyLines.isEmpty() && bodyLines.last().isEmpty())
                    fail(i + 1, QStringLiteral("two blank lines in a row"));
                bodyLines.append(_lines[i]);
            }
            // Drops the blank line that separates this record from the next, while single blank
            // lines between paragraphs stay.
            while (!bodyLines.isEmpty() && bodyLines.last().isEmpty())
                bodyLines.removeLast();
            body = bodyLines.join(QLatin1Char('\n'));
            if (body.isEmpty())
                fail(blankLine, QStringLiteral("empty body"));
        } else {
            // Guides and tutorials have no body: only blank lines up to the next record.
            for (; i < _lines.size() && !_lines[i].startsWith(QLatin1Char('@')); ++i) {
                // Comment lines are accepted among the fields, but after the blank line that ends
                // them even a "#" line is refused.
                checkLine(i);
                if (!_lines[i].isEmpty())
                    fail(i + 1, QStringLiteral("a guide or tutorial record has no body"));
            }
        }
        store(h, body);
        return i;
    }

    void store(const Header &h, const QString &body)
    {
        switch (h.kind) {
        case RecordKind::term: {
            // Covers repeats within this file; HelpLibrary::read() compares keys between files.
            if (_keys.contains(h.key))
                fail(h.line, QStringLiteral("duplicate term key \"%1\"").arg(h.key));
            _keys.insert(h.key);
            Term t;
            t.key = h.key;
            t.title = *field(h, "title", true);
            t.category = *field(h, "category", true);
            const QString related = *field(h, "related", true);
            // "cam | peep" becomes two keys. An empty value is not split, because that would give
            // one empty key, which the check below refuses.
            if (!related.isEmpty())
                t.related = related.split(QStringLiteral(" | "));
            t.body = body;
            if (t.title.isEmpty())
                fail(h.line, QStringLiteral("empty title"));
            if (!t.category.isEmpty() && !storedTermCategories().contains(t.category))
                fail(h.line, QStringLiteral("unknown category \"%1\"").arg(t.category));
            for (const QString &k : std::as_const(t.related)) {
                if (k.isEmpty() || k.trimmed() != k)
                    fail(h.line, QStringLiteral("a related key is empty or has blanks at its ends"));
            }
            _out.terms.append({t, h.line});
            break;
        }
        case RecordKind::guide: {
            Guide g;
            g.title = *field(h, "title", true);
            g.icon = *field(h, "icon", true);
            g.summary = *field(h, "summary", true);
            if (g.title.isEmpty())
                fail(h.line, QStringLiteral("empty title"));
            // Guides are stored without sections, which later section records add. Equal titles
            // are not refused, and guideTitled() then finds the first.
            _out.guides.append(g);
            break;
        }
        case RecordKind::tutorial: {
            if (_keys.contains(h.key))
                fail(h.line, QStringLiteral("duplicate tutorial key \"%1\"").arg(h.key));
            _keys.insert(h.key);
            Guide g;
            g.title = *field(h, "title", true);
            g.icon = field(h, "icon", false).value_or(QString());
            g.summary = *field(h, "summary", true);
            // tutorialFor() searches by title, so the title has to carry the key.
            if (g.title != h.key)
                fail(h.line, QStringLiteral("a tutorial's title must equal its key"));
            _out.tutorials.append({g, h.line});
            break;
        }
        case RecordKind::section: {
            if (_out.guides.isEmpty() && _out.tutorials.isEmpty())
                fail(h.line, QStringLiteral("a section before any guide or tutorial"));
            GuideSection s;
            s.title = *field(h, "title", true);
            s.body = body;
            // Leaving the field out keeps the section's default diagram, but writing "diagram:"
            // without a value is refused as an unknown diagram.
            const QString diagram = field(h, "diagram", false).value_or(QString());
            if (diagram == QLatin1String("bowAnatomy"))
                s.diagram = GuideDiagram::bowAnatomy;
            else if (diagram == QLatin1String("arrow"))
                s.diagram = GuideDiagram::arrow;
            else if (diagram == QLatin1String("paperTears"))
                s.diagram = GuideDiagram::paperTears;
            else if (field(h, "diagram", false))
                fail(h.line, QStringLiteral("unknown diagram \"%1\"").arg(diagram));
            if (s.title.isEmpty())
                fail(h.line, QStringLiteral("empty title"));
            // header() admits only one parent kind per file, so the check above guarantees that
            // the list chosen here has a last entry. The reference matters: the section must be
            // added to the stored record, not to a copy.
            Guide &parent = _kind == HelpFile::Kind::guides ? _out.guides.last() : _out.tutorials.last().guide;
            parent.sections.append(s);
            break;
        }
        }
    }

    QString _file;
    HelpFile::Kind _kind;
    QStringList _lines;
    HelpFile _out;
    QSet<QString> _keys;
};

} // namespace

HelpFile readHelpFile(const QString &file, const QByteArray &data, HelpFile::Kind kind)
{
    // A fresh Reader for each call keeps lines, keys and results of one file apart from the next.
    return Reader(file, data, kind).read();
}
