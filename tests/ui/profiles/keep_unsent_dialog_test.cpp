// The question asked when another account signs in while changes made since the
// last sync wait: both answers reach the caller, in both themes.

#include "features/profiles/ui/account/account_card.h"

#include "ui/kit/kit_test_support.h"

#include <QDialog>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Runs four passes, two themes by two answers, each with its own host and dialog so that no answer
// carries over.
TEST(SyncHardeningKeepUnsentDialog, AsksAndAnswersInBothThemes)
{
    for (const bool dark : {false, true}) {
        for (const bool add : {true, false}) {
            auto host = kitHost(dark, new QWidget, QSize(520, 360));
            // Starts empty, which keeps "not answered yet" apart from an answer of false.
            std::optional<bool> answer;
            QDialog *dialog = askKeepUnsentChanges(host.get(), 3, QStringLiteral("a@example.test"),
                                                   QStringLiteral("b@example.test"),
                                                   [&answer](bool keep) { answer = keep; });
            ASSERT_TRUE(dialog);
            QCoreApplication::processEvents();
            // The dialog looks the same for both answers, so one picture per theme is enough.
            if (add)
                kitShot(dialog, QStringLiteral("sync_keep_unsent_changes"), dark);
            auto *button = dialog->findChild<QPushButton *>(add ? QStringLiteral("confirmAction")
                                                                : QStringLiteral("confirmCancel"));
            ASSERT_TRUE(button);
            EXPECT_EQ(button->text(), add ? QStringLiteral("Add to this account") : QStringLiteral("Keep them in the backup"));
            button->click();
            // The answer may arrive after the click has returned, hence the wait. Confirming has
            // to give true and cancelling false, so cancelling is an answer too and not silence.
            ASSERT_TRUE(waitUntil([&answer] { return answer.has_value(); }));
            EXPECT_EQ(*answer, add);
        }
    }
}

} // namespace
