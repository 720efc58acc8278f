#pragma once

#include "features/scoring/round_format.h"
#include "features/scoring/scoring_system.h"
#include "features/tools/calculators/printable_sheets_rules.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

// What the printable sheets are made from: the sheet, the round, the paper, the
// ring-number choice, and for a 3D card the scoring system and the target count.
struct SheetRequest
{
    SheetKind kind = SheetKind::target;
    QString formatId;
    PageFormat page;
    bool ringNumbers = true;
    QString systemId;
    int targets = 20;
};
using SheetPdfBuilder = std::function<QByteArray(const SheetRequest &)>;
// The results subsystem's sheet builders.
QByteArray buildSheetPdf(const SheetRequest &request);

// Prints, or shares as a PDF, a target face at its real size or a blank scorecard.
// Nothing is stored; the paper follows the device's region.
class PrintableSheetsScreen : public QWidget
{
    Q_OBJECT
public:
    explicit PrintableSheetsScreen(RegionSource region = systemRegionSource(),
                                   SheetPdfBuilder builder = buildSheetPdf, QWidget *parent = nullptr);

    SheetKind sheet() const { return _sheet; }
    const RoundFormat &format() const { return _format; }
    int targets() const { return _targets; }
    bool busy() const { return _busy; }
    const std::optional<QString> &error() const { return _error; }
    PageFormat page() const;
    QString documentName() const;
    QString sizeNote() const;

    void setSheet(SheetKind sheet);
    void setFormat(const RoundFormat &format);
    void setSystem(const QString &systemId);
    void setRingNumbers(bool on);
    void stepTargets(int delta);
    // Makes the PDF on the next turn of the event loop, then prints or shares it.
    void run(bool share);

private:
    void rebuild();

    RegionSource _region;
    SheetPdfBuilder _builder;
    SheetKind _sheet = SheetKind::target;
    RoundFormat _format;
    QString _system = QStringLiteral("asa");
    bool _ringNumbers = true;
    int _targets = 20;
    bool _busy = false;
    std::optional<QString> _error;
    bool _sharing = false; // what the busy run makes: a PDF to share, else a print
    QVBoxLayout *_content;
    QPushButton *_print;
    QPushButton *_share;
    QLabel *_errorLabel;
};
