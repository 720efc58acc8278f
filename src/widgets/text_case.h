#pragma once

class QLineEdit;

// Makes `edit` capitalise the first letter of each word as the user types, keeping
// the cursor where it was (names: "sam archer" becomes "Sam Archer").
void capitalizeWordsAsTyped(QLineEdit *edit);
