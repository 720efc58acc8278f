/*
 * Checks that a field bound to a key starts with its default, stores later edits, and hands them
 * to the next field with that key.
 */
#include "data/input_memory.h"
#include "widgets/remembered_input.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

TEST(RememberedInput, FieldStartsWithTheRememberedTextAndRemembersEdits)
{
    InputMemory &memory = InputMemory::instance();
    memory.init(nullptr); // process-only memory
    QLineEdit fresh;
    rememberInput(&fresh, QStringLiteral("wind.speed"), QStringLiteral("10"));
    EXPECT_EQ(fresh.text(), QStringLiteral("10"));

    fresh.setText(QStringLiteral("12"));
    EXPECT_EQ(memory.get(QStringLiteral("wind.speed")), QStringLiteral("12"));
    QLineEdit reopened;
    rememberInput(&reopened, QStringLiteral("wind.speed"), QStringLiteral("10"));
    EXPECT_EQ(reopened.text(), QStringLiteral("12"));
    // The memory is one instance for the whole process, so it is initialised again to keep "12"
    // out of later tests.
    memory.init(nullptr);
}

} // namespace
