// Every kind of option picker the program has, chosen the ways that used to take
// the program down: a choice, a second choice, a choice whose handler rebuilds the
// page under the field, an add whose store change rebuilds it, and a page that
// closes while its choice sheet is open.

#include "ui/first_contact/picker_driver.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QPointer>
#include <QVBoxLayout>

#include <memory>
#include <optional>
#include <vector>

namespace {

template<class T>
struct PickerValues;

template<>
struct PickerValues<QString>
{
    static std::vector<QString> options() { return {QStringLiteral("Recurve"), QStringLiteral("Compound"), QStringLiteral("Barebow")}; }
    static QString added() { return QStringLiteral("Longbow"); }
    static QString label(const QString &v) { return v; }
};

template<>
struct PickerValues<int>
{
    static std::vector<int> options() { return {300, 400, 500}; }
    static int added() { return 600; }
    static QString label(const int &v) { return QStringLiteral("Spine %1").arg(v); }
};

template<>
struct PickerValues<qint64>
{
    static std::vector<qint64> options() { return {0, 7, 9}; }
    static qint64 added() { return 12; }
    static QString label(const qint64 &v) { return v ? QStringLiteral("Bow #%1").arg(v) : QStringLiteral("Manual entry"); }
};

template<>
struct PickerValues<std::optional<qint64>>
{
    static std::vector<std::optional<qint64>> options() { return {std::nullopt, 3, 5}; }
    static std::optional<qint64> added() { return 8; }
    static QString label(const std::optional<qint64> &v)
    {
        return v ? QStringLiteral("Course #%1").arg(*v) : QStringLiteral("No course");
    }
};

// A page holding one picker, as the screens hold theirs: the caller's state is a
// value the page owns; `rebuildOnChange` rebuilds the field from it on every choice
// (the field is deleted inside its own delivery), `rebuildOnAdd` rebuilds it from
// inside the add, as a store change does.
template<class T>
class PickerPage : public QWidget
{
public:
    bool rebuildOnChange = false;
    bool rebuildOnAdd = false;
    std::optional<T> state;
    int deliveries = 0;

    PickerPage()
    {
        new QVBoxLayout(this);
        rebuild();
    }

    OptionPickerField<T> *field() const { return _field; }

    void rebuild()
    {
        delete _field; // as a scroll area drops its old content
        using Values = PickerValues<T>;
        typename OptionPickerField<T>::Items items;
        items.options = Values::options();
        if (state && std::find(items.options.begin(), items.options.end(), *state) == items.options.end())
            items.options.push_back(*state);
        items.labelOf = [](const T &v) { return Values::label(v); };
        items.value = state;
        items.onChanged = [this](const std::optional<T> &v) {
            ++deliveries;
            state = v;
            if (rebuildOnChange)
                rebuild();
        };
        items.addLabel = QStringLiteral("Add a new one...");
        items.onAdd = [this](std::function<void(const T &)> added) {
            if (rebuildOnAdd)
                rebuild();
            added(Values::added());
        };
        items.owner = this;
        OptionPickerFieldBase::Options options;
        options.label = QStringLiteral("Choice");
        _field = new OptionPickerField<T>(options, std::move(items), this);
        layout()->addWidget(_field);
    }

private:
    QPointer<OptionPickerField<T>> _field;
};

template<class T>
class FirstContactPicker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(1000, 700);
        new QVBoxLayout(window.get());
        page = new PickerPage<T>;
        window->layout()->addWidget(page);
        window->show();
    }

    void TearDown() override
    {
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QPointer<PickerPage<T>> page;
    std::unique_ptr<QWidget> window;
};

using PickerTypes = ::testing::Types<QString, int, qint64, std::optional<qint64>>;
TYPED_TEST_SUITE(FirstContactPicker, PickerTypes);

TYPED_TEST(FirstContactPicker, ChooseAndChooseAgainWithThePageRebuiltOrNot)
{
    using Values = PickerValues<TypeParam>;
    const auto options = Values::options();
    for (const bool rebuild : {false, true}) {
        SCOPED_TRACE(rebuild ? "page rebuilt on change" : "field kept");
        this->page->rebuildOnChange = rebuild;
        this->page->deliveries = 0;
        for (const int index : {1, 2, 2}) {
            QPointer<OptionPickerField<TypeParam>> before = this->page->field();
            ASSERT_TRUE(chooseRow(this->page->field(), index));
            EXPECT_EQ(bool(before), !rebuild);
            ASSERT_TRUE(this->page->state.has_value());
            EXPECT_EQ(*this->page->state, options[std::size_t(index)]);
            EXPECT_EQ(this->page->field()->formValue(), options[std::size_t(index)]);
            EXPECT_EQ(this->page->field()->displayedText(), Values::label(options[std::size_t(index)]));
        }
        EXPECT_EQ(this->page->deliveries, 3);
        // The sheet marks the current choice.
        QPointer<QDialog> sheet = openChoiceSheet(this->page->field());
        ASSERT_TRUE(sheet);
        const QList<QAbstractButton *> rows = choiceRows(sheet);
        ASSERT_EQ(rows.size(), int(options.size()));
        EXPECT_NE(rows.at(2)->findChild<QWidget *>(QStringLiteral("selectedMark")), nullptr);
        sheet->reject();
        ASSERT_TRUE(waitForSheetGone(sheet));
        EXPECT_EQ(this->page->deliveries, 3);
    }
}

TYPED_TEST(FirstContactPicker, AnAddedItemBecomesTheChoiceEvenWhenTheAddRebuildsThePage)
{
    using Values = PickerValues<TypeParam>;
    for (const bool rebuild : {false, true}) {
        SCOPED_TRACE(rebuild ? "page rebuilt by the add" : "field kept");
        this->page->rebuildOnAdd = rebuild;
        this->page->state.reset();
        this->page->rebuild();
        QPointer<QDialog> sheet = openChoiceSheet(this->page->field());
        ASSERT_TRUE(sheet);
        auto *add = sheet->findChild<QAbstractButton *>(QStringLiteral("addRow"));
        ASSERT_NE(add, nullptr);
        clickCentre(add);
        ASSERT_TRUE(waitForSheetGone(sheet));
        ASSERT_TRUE(this->page->state.has_value());
        EXPECT_EQ(*this->page->state, Values::added());
        if (!rebuild) {
            EXPECT_EQ(this->page->field()->displayedText(), Values::label(Values::added()));
        }
        // A rebuilt page shows it from its own state; either way the sheet lists it.
        this->page->rebuild();
        EXPECT_EQ(this->page->field()->displayedText(), Values::label(Values::added()));
        ASSERT_TRUE(chooseRow(this->page->field(), int(Values::options().size())));
        EXPECT_EQ(*this->page->state, Values::added());
    }
}

TYPED_TEST(FirstContactPicker, APageThatClosesUnderAnOpenSheetTakesTheSheetAndGetsNothing)
{
    // Closed from outside while the sheet is up: nothing is delivered. Then closed by
    // the click on a row: the choice lands before the page goes.
    QPointer<QDialog> sheet = openChoiceSheet(this->page->field());
    ASSERT_TRUE(sheet);
    delete this->page.data();
    EXPECT_TRUE(waitForSheetGone(sheet));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    auto *second = new PickerPage<TypeParam>;
    this->window->layout()->addWidget(second);
    QPointer<PickerPage<TypeParam>> alive(second);
    sheet = openChoiceSheet(second->field());
    ASSERT_TRUE(sheet);
    QAbstractButton *row = choiceRows(sheet).at(1);
    QObject::connect(row, &QAbstractButton::pressed, second, [second] { second->deleteLater(); });
    clickCentre(row);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(waitForSheetGone(sheet));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
