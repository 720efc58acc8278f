/*
 * Builds the closing page of the sign-in by filling the @NAME@ placeholders of one HTML template.
 * The logo is read from the compiled-in resources and embedded as a data URL; the flag then picks
 * the colour, mark and wording.
 */
#include "cloud/google/sign_in_page.h"

#include <QFile>

// Stays outside any namespace, because Q_INIT_RESOURCE declares an external function that must be
// found at global scope.
static void initSignInPageResources()
{
    Q_INIT_RESOURCE(signin_page);
}

namespace {

// Gives an empty value when the resource can't be opened; the page is then still complete except
// for its picture.
QByteArray logoDataUrl()
{
    initSignInPageResources();
    QFile logo(QStringLiteral(":/assets/brand/signin_logo.png"));
    if (!logo.open(QIODevice::ReadOnly))
        return {};
    return "data:image/png;base64," + logo.readAll().toBase64();
}

// A placeholder added here needs a replacement in both branches of signInPage, or its raw name
// shows in the browser. The text must not contain a closing parenthesis followed by a double
// quote, which would end the literal.
const char pageTemplate[] = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Signed in -- Quivora</title>
<style>
  body { margin: 0; min-height: 100vh; background: #f4f1ea; color: #12201a;
         font-family: "Segoe UI", "Helvetica Neue", Arial, sans-serif; }
  header { display: flex; justify-content: center; padding: 32px 16px 8px; }
  header img { width: 120px; height: 120px; }
  main { display: flex; justify-content: center; padding: 16px; }
  .card { background: #ffffff; border-radius: 16px; box-shadow: 0 4px 18px rgba(18, 32, 26, 0.12);
          max-width: 420px; width: 100%; padding: 32px 24px; text-align: center; }
  .mark { width: 56px; height: 56px; margin: 0 auto 16px; border-radius: 50%;
          display: flex; align-items: center; justify-content: center;
          background: @MARKBG@; color: #ffffff; font-size: 32px; font-weight: 700; }
  h1 { font-size: 22px; margin: 0 0 8px; }
  p { margin: 0; font-size: 16px; line-height: 1.5; color: #3b4a43; }
</style>
</head>
<body>
<header><img src="@LOGO@" alt="Quivora"></header>
<main>
  <div class="card">
    <div class="mark" aria-hidden="true">@MARK@</div>
    <h1>@HEADING@</h1>
    <p>@LINE@</p>
  </div>
</main>
</body>
</html>
)";

} // namespace

QByteArray signInPage(bool signedIn)
{
    QByteArray page(pageTemplate);
    page.replace("@LOGO@", logoDataUrl());
    if (signedIn) {
        // "@MARK@" does not match inside "@MARKBG@", as the closing @ is part of the name, so the
        // order of these replacements is free.
        page.replace("@MARKBG@", "#2f6b4f");
        page.replace("@MARK@", "&#10003;");
        page.replace("@HEADING@", "You're signed in");
        page.replace("@LINE@", "You can close this tab and go back to Quivora.");
    } else {
        page.replace("@MARKBG@", "#b3261e");
        page.replace("@MARK@", "!");
        page.replace("@HEADING@", "Sign-in didn't finish");
        page.replace("@LINE@", "Go back to Quivora and try again.");
    }
    return page;
}
