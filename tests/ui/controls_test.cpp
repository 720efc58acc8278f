#include "widgets/adaptive_sections.h"
#include "widgets/adaptive_sheet.h"
#include "widgets/form_actions.h"
#include "widgets/form_controls.h"
#include "widgets/number_field.h"
#include "widgets/option_picker.h"
#include "widgets/photo_field.h"

#include "common/test_support.h"
#include "ui/dialog_stand_in.h"
#include "ui/ui_test_support.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>

namespace {

// The sheet or dialog just opened (they open without blocking).
QWidget *openModal()
{
    waitUntil([] { return QApplication::activeModalWidget() != nullptr; });
    return QApplication::activeModalWidget();
}

void waitUntilClosed()
{
    EXPECT_TRUE(waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
}

TEST(Controls, NumberFieldFiltersAndValidatesAfterTheFirstEdit)
{
    NumberField field({QStringLiteral("Draw weight"), QStringLiteral("lbs"), {}, {}, true, 10.0, 90.0, {}});
    EXPECT_EQ(field.error(), std::nullopt); // untouched
    field.lineEdit()->insert(QStringLiteral("5..2x")); // a paste by the user
    EXPECT_EQ(field.text(), QStringLiteral("5.2"));
    EXPECT_EQ(field.error(), QStringLiteral("Draw weight is too small; must be at least 10 lbs"));
    field.lineEdit()->setText(QStringLiteral("45,5"));
    emit field.lineEdit()->textEdited(field.lineEdit()->text());
    EXPECT_EQ(field.error(), std::nullopt);
    EXPECT_DOUBLE_EQ(field.value(), 45.5);

    NumberField blank({QStringLiteral("Speed"), {}, {}, {}, true, {}, {}, {}});
    EXPECT_FALSE(blank.validate());
    EXPECT_EQ(blank.error(), QStringLiteral("Required"));
}

TEST(Controls, SheetFormFollowsTheWindowWidth)
{
    for (const auto &[width, bottom] : std::vector<std::pair<int, bool>>{{840, false}, {839, true}}) {
        QWidget window;
        window.resize(width, 700);
        AdaptiveSheet sheet(&window, {});
        EXPECT_EQ(sheet.isBottomSheet(), bottom) << width;
    }
}

TEST(Controls, OptionPickerDismissAddAndChoose)
{
    QWidget window;
    window.resize(1000, 700);
    window.show();
    std::vector<std::optional<QString>> changes;
    OptionPickerField<QString>::Items items;
    items.options = {QStringLiteral("Recurve"), QStringLiteral("Compound")};
    items.labelOf = [](const QString &s) { return s; };
    items.onChanged = [&](const std::optional<QString> &v) { changes.push_back(v); };
    items.addLabel = QStringLiteral("Add a new bow...");
    items.onAdd = [](std::function<void(const QString &)> added) { added(QStringLiteral("Longbow")); };
    OptionPickerFieldBase::Options bow;
    bow.label = QStringLiteral("Bow");
    OptionPickerField<QString> field(bow, items, &window);
    EXPECT_EQ(field.displayedText(), QStringLiteral("Select"));

    pressKey(&field, Qt::Key_Space);
    static_cast<QDialog *>(openModal())->reject();
    waitUntilClosed();
    EXPECT_TRUE(changes.empty());

    pressKey(&field, Qt::Key_Space);
    openModal()->findChild<QPushButton *>(QStringLiteral("addRow"))->click();
    waitUntilClosed();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes.back(), QStringLiteral("Longbow"));
    EXPECT_EQ(field.displayedText(), QStringLiteral("Longbow"));

    pressKey(&field, Qt::Key_Space);
    openModal()->findChildren<QPushButton *>(QStringLiteral("optionRow")).at(1)->click();
    waitUntilClosed();
    EXPECT_EQ(changes.back(), QStringLiteral("Compound"));
    EXPECT_EQ(field.formValue(), QStringLiteral("Compound"));
}

TEST(Controls, DeleteThenCancelInTheConfirmationDeletesNothing)
{
    int deleted = 0;
    FormActionsOptions options;
    options.onDelete = [&] { ++deleted; };
    FormActions actions(options);
    actions.deleteButton()->click();
    openModal()->findChild<QPushButton *>(QStringLiteral("confirmCancel"))->click();
    waitUntilClosed();
    EXPECT_EQ(deleted, 0);
    actions.deleteButton()->click();
    static_cast<QDialog *>(openModal())->reject(); // dismissed
    waitUntilClosed();
    EXPECT_EQ(deleted, 0);
    actions.deleteButton()->click();
    openModal()->findChild<QPushButton *>(QStringLiteral("confirmAction"))->click();
    waitUntilClosed();
    EXPECT_EQ(deleted, 1);
    actions.setBusy(true);
    EXPECT_FALSE(actions.deleteButton()->isEnabled());
    EXPECT_FALSE(actions.cancelButton()->isEnabled());
    EXPECT_TRUE(actions.saveButton()->isEnabled());
    EXPECT_EQ(actions.saveButton()->accessibleName(), QStringLiteral("Working"));
}

TEST(Controls, AdaptiveSectionsSplitOnlyWhenWideWithTwoSections)
{
    auto build = [](std::vector<int> sizes) {
        std::vector<QWidget *> children{new QLabel(QStringLiteral("lead"))};
        for (int size : sizes) {
            children.push_back(new SectionHeader(QStringLiteral("s")));
            for (int i = 1; i < size; ++i)
                children.push_back(new QLabel(QStringLiteral("row")));
        }
        return std::make_unique<AdaptiveSections>(children);
    };
    auto wide = build({3, 9});
    wide->show();
    wide->resize(900, 600);
    EXPECT_TRUE(waitUntil([&] { return wide->isTwoColumns(); }));
    EXPECT_EQ(wide->leftSections(), 1);
    wide->resize(899, 600);
    EXPECT_TRUE(waitUntil([&] { return !wide->isTwoColumns(); }));
    auto single = build({5});
    single->show();
    single->resize(1200, 600);
    waitUntil([&] { return single->width() == 1200; });
    EXPECT_FALSE(single->isTwoColumns());
}

class FakePicker final : public MediaPicker
{
public:
    std::optional<QString> pickPhoto(QWidget *parent, const PhotoPickLimits &limits) override
    {
        lastLimits = limits;
        const auto done = qScopeGuard([this] { ++answered; });
        if (!runStandInDialog(parent, QStringLiteral("Choose a photo")))
            return std::nullopt;
        if (!errorCode.isEmpty())
            throw PickerError(errorCode);
        return next;
    }
    std::optional<QString> pickVideo(QWidget *parent) override
    {
        return runStandInDialog(parent, QStringLiteral("Choose a video")) ? next : std::nullopt;
    }

    std::optional<QString> next;
    QString errorCode;
    PhotoPickLimits lastLimits;
    int answered = 0;
};

TEST(Controls, PhotoFieldStoresPicksInItsFolderAndNeverDeletes)
{
    TempDataDir dir;
    qputenv("XDG_DATA_HOME", dir.path().toUtf8());
    FakePicker picker;
    MediaPicker::setCurrent(&picker);
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString picked = dir.file(QStringLiteral("pick.png"));
    ASSERT_TRUE(image.save(picked));

    QWidget window;
    PhotoField field(dir.file(QStringLiteral("deleted.jpg")), {QStringLiteral("friend_photos"), 140, 512, 512}, &window);
    EXPECT_FALSE(field.isPresent());
    EXPECT_EQ(field.pickButton()->text(), QStringLiteral("Add photo"));
    EXPECT_TRUE(field.removeButton()->isHidden());

    std::vector<std::optional<QString>> changes;
    QObject::connect(&field, &PhotoField::photoChanged, [&](const std::optional<QString> &p) { changes.push_back(p); });
    // The picker opens once the click is over, and answers in its own loop.
    const auto pick = [&] {
        const int before = picker.answered;
        field.pickButton()->click();
        return waitUntil([&] { return picker.answered > before; });
    };
    picker.next = std::nullopt; // cancelled
    ASSERT_TRUE(pick());
    EXPECT_TRUE(changes.empty());

    picker.next = picked;
    ASSERT_TRUE(pick());
    ASSERT_TRUE(pick());
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_NE(changes[0], changes[1]);
    EXPECT_TRUE(changes[1]->contains(QStringLiteral("/friend_photos/")));
    EXPECT_TRUE(changes[1]->endsWith(QStringLiteral(".png")));
    EXPECT_EQ(picker.lastLimits.maxWidth, 512);
    EXPECT_EQ(field.pickButton()->text(), QStringLiteral("Replace photo"));
    EXPECT_FALSE(field.removeButton()->isHidden());

    field.removeButton()->click();
    EXPECT_EQ(changes.back(), std::nullopt);
    EXPECT_TRUE(QFile::exists(*changes[1]));

    picker.errorCode = QStringLiteral("photo_access_denied");
    ASSERT_TRUE(pick());
    EXPECT_EQ(changes.size(), 3u);
    auto *bar = window.findChild<QLabel *>(QStringLiteral("messageBar"));
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->text().endsWith(QStringLiteral("choose an existing photo instead.")));

    picker.next = dir.file(QStringLiteral("clip"));
    QFile::copy(picked, *picker.next);
    const std::optional<QString> video = pickAndStoreVideo(&window);
    ASSERT_TRUE(video);
    EXPECT_TRUE(video->contains(QStringLiteral("/draw_cycle_videos/")) && video->endsWith(QStringLiteral(".mp4")));

    EXPECT_TRUE(SourceMediaPreview(dir.file(QStringLiteral("gone.mp4")), true).isMissing());
    EXPECT_TRUE(SourceMediaPreview(*video, true).hasFailed());
    MediaPicker::setCurrent(nullptr);
    qunsetenv("XDG_DATA_HOME");
}

} // namespace
