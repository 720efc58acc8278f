#include "support/error_log.h"

#include <gtest/gtest.h>

namespace {

TEST(DataHardeningScrubber, SecretsInEveryFormAreRedactedToTheirEnd)
{
    struct Case
    {
        const char *text;
        const char *scrubbed;
    };
    const Case cases[] = {
        {"POST /token body client_secret=abc123XYZ&grant_type=code",
         "POST /token body client_secret=[redacted]&grant_type=code"},
        {"client-secret: s3cr3t", "client-secret: [redacted]"},
        {"Authorization: Basic dXNlcjpwYXNzd29yZA== refused", "Authorization: [redacted]"},
        {"sent Basic dXNlcjpwYXNzd29yZA== to proxy", "sent Basic [redacted] to proxy"},
        {"GET https://maps.example/geo?q=Leeds&key=AbC123dEf456&format=json",
         "GET https://maps.example/geo?q=Leeds&key=[redacted]&format=json"},
        {R"({"password": "correct horse battery staple", "user": "x"})",
         R"({"password": "[redacted]", "user": "x"})"},
        {R"(password='two words' kept)", R"(password='[redacted]' kept)"},
        {R"({"db_password":"with \"quote\" inside","n":1})", R"({"db_password":"[redacted]","n":1})"},
        {"password=open sesame now\nnext line stays", "password=[redacted]\nnext line stays"},
        {"X-Api-Key: k-123", "X-Api-Key: [redacted]"},
        // Words that merely contain a secret's name stay.
        {"monkey=3 keyboard=us passwords: 2", "monkey=3 keyboard=us passwords: 2"},
        {"Authorization: Bearer abc.def rejected", "Authorization: Bearer [redacted] rejected"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ErrorLog::scrub(QString::fromUtf8(c.text)), QString::fromUtf8(c.scrubbed)) << c.text;
}

} // namespace
