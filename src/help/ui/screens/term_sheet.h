#pragma once

#include <QStringList>
#include <QWidget>

class AdaptiveSheet;
struct Term;

// The body of a term's sheet: title, text, the fletching pictures for
// "fletching profile", chips of the related terms and the footer.
class TermSheet : public QWidget
{
    Q_OBJECT
public:
    TermSheet(const Term &term, AdaptiveSheet *sheet, QWidget *parent = nullptr);
    QString termKey() const { return _key; }
    // The keys behind the related chips, in order.
    QStringList chipKeys() const { return _chips; }
    int fletchingPictures() const { return _pictures; }

private:
    QString _key;
    QStringList _chips;
    int _pictures = 0;
};

// Opens the sheet of the term for `key` over `context`; nothing for a key without a
// term. A related chip closes the sheet and opens the chip's term in its place.
void openTermSheet(QWidget *context, const QString &key);
