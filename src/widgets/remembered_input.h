#pragma once

#include <QString>

class QLineEdit;

// Makes `edit` a remembered field: it starts with the text remembered under
// `field` (or `fallback`) and remembers every change through InputMemory.
void rememberInput(QLineEdit *edit, const QString &field, const QString &fallback = {});
