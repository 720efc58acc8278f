#pragma once

#include <QByteArray>

// The page the browser shows at the end of the Google sign-in: one English HTML
// document with everything inlined (styles, the logo with the word mark), so it
// needs nothing from the loopback server but itself.
QByteArray signInPage(bool signedIn);
