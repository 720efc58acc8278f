#pragma once

#include <QFuture>
#include <QString>

#include <exception>
#include <functional>

class BackendClient;

// Makes the caller's own error of the server's words on a refused or malformed answer.
using PictureRefusal = std::function<std::exception_ptr(const QString &message)>;

// Asks the hosted coach one question (`prompt`) about one picture (base64 JPEG) in `mode`
// and completes with the reply's text. Transport failures (no status) reach the caller as
// they are; a refusal or an answer without text as `refusal` makes it.
QFuture<QString> askAboutPicture(BackendClient &line, const QString &prompt, const QString &base64Image,
                                 const QString &mode, int timeoutMs, PictureRefusal refusal);
