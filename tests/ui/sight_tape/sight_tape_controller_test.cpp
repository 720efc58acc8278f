/*
 * Exercises a SightTapeController with no widget around it. Each test calls make(), which builds
 * the controller over the fixture's fakes, then acts as the screen would: texts go in through
 * setText(), picks through pickBow() and pickSight(), and a tape appears once the manual clock has
 * passed the live delay. Results are read from the controller's texts, tape and messages, and from
 * InputMemory, where typed texts outlive the controller. The style is shared both ways, so a test
 * that changes the fixture's copy after make() has to call styleChanged() for the controller to
 * notice.
 */
#include "ui/sight_tape/sight_tape_fixture.h"

#include "features/sight_tape/tape_input.h"

class SightTapeControllerTest : public SightTapeFixture
{
};

TEST_F(SightTapeControllerTest, DefaultsWithSpeedAndRadiusGiveThirteenMarksAfterThePause)
{
    SightTapeController &c = make();
    c.open(std::nullopt, std::nullopt);
    EXPECT_FALSE(c.tape());
    EXPECT_FALSE(c.stopMessage());

    c.setText(TapeField::speed, QStringLiteral("3"));
    c.setText(TapeField::speed, QStringLiteral("30"));
    c.setText(TapeField::speed, QStringLiteral("300"));
    c.setText(TapeField::sightRadius, QStringLiteral("32"));
    EXPECT_EQ(scheduler.active(), 1u); // a burst of edits gives one generation
    // The pause is written out as 249 + 1 ms instead of taken from liveDelayMs, so a changed delay
    // fails here.
    scheduler.advance(249);
    EXPECT_FALSE(c.tape());
    scheduler.advance(1);
    ASSERT_TRUE(c.tape());
    // Marks run from the zero at 20 to the farthest distance at 80: a mark every 5 gives (80 - 20)
    // / 5 + 1 = 13.
    ASSERT_EQ(c.tape()->size(), 13u);
    EXPECT_EQ(c.tape()->front().distance, 20);
    EXPECT_EQ(c.tape()->back().distance, 80);
    // Mark positions are measured from the zero, so the mark at the zero distance sits at 0.
    EXPECT_NEAR(c.tape()->front().markIn, 0, 1e-9);
    ASSERT_EQ(c.notes().size(), 1);
    EXPECT_TRUE(c.notes().front().startsWith(QStringLiteral("Peep height is still the 4.5 in starting value.")));
    EXPECT_EQ(c.subtitle().left(10), QStringLiteral("300 fps \u00B7 "));
    EXPECT_EQ(InputMemory::instance().get(QStringLiteral("tape.speed")), QStringLiteral("300"));

    // After close() an edit must not queue another generation; nothing would be left to show it.
    c.close();
    c.setText(TapeField::speed, QStringLiteral("310"));
    EXPECT_EQ(scheduler.active(), 0u);
}

TEST_F(SightTapeControllerTest, EveryStopMessage)
{
    struct Case
    {
        std::vector<std::pair<TapeField, const char *>> texts;
        TapeCalibration method;
        bool dial;
        // The whole message is compared, so a changed wording or a changed order of the
        // controller's checks shows up here.
        const char *message;
    };
    // Texts are typed over the defaults, and a field not listed keeps its own. With the zero at
    // 20, a max distance of 20 is refused because it has to lie past the zero. An empty or zero
    // calTravel is named "Pin travel" on a slider and "Tape gap" on a wheel. A calTravel of 0.01
    // passes the check for being positive and fails later, when no arrow fits the measurements.
    const std::vector<Case> cases{
        {{}, TapeCalibration::none, false, "Enter arrow speed, sight radius to see the tape."},
        {{{TapeField::speed, "300"}, {TapeField::sightRadius, "32"}, {TapeField::maxDistance, "20"}},
         TapeCalibration::none, false, "Enter a max distance past the zero to see the tape."},
        {{{TapeField::sightRadius, "32"}}, TapeCalibration::downrange, false,
         "Both chronograph speeds must be greater than 0 to calibrate."},
        {{{TapeField::speed, "300"}, {TapeField::sightRadius, "32"}, {TapeField::zeroDistance, "0"}},
         TapeCalibration::none, false, "Zero must be between 1 and 200 to see the tape."},
        {{{TapeField::speed, "300"}, {TapeField::sightRadius, "32"}, {TapeField::maxDistance, "1000000"}},
         TapeCalibration::none, false, "Farthest must be between 1 and 300 to see the tape."},
        {{{TapeField::speed, "300"}, {TapeField::sightRadius, "32"}, {TapeField::step, "0.001"}},
         TapeCalibration::none, false, "Mark every must be between 1 and 50 to see the tape."},
        {{{TapeField::speed, "300"}, {TapeField::sightRadius, "32"}, {TapeField::arrowDiameter, "0.9"}},
         TapeCalibration::none, false, "Arrow diameter must be between 0.05 and 0.6 to see the tape."},
        {{{TapeField::speed, "300"}, {TapeField::sightRadius, "32"}, {TapeField::calTravel, "0"}},
         TapeCalibration::reference, false, "Pin travel must be greater than 0 to calibrate."},
        {{{TapeField::speed, "300"}, {TapeField::sightRadius, "32"}, {TapeField::calTravel, ""}},
         TapeCalibration::reference, true, "Tape gap must be greater than 0 to calibrate."},
        {{{TapeField::speed, "300"}, {TapeField::sightRadius, "32"}}, TapeCalibration::marks, false,
         "Enter at least one distance and its measured pin travel to calibrate from marks."},
        {{{TapeField::speed, "300"}, {TapeField::sightRadius, "32"}, {TapeField::calTravel, "0.01"}},
         TapeCalibration::reference, false,
         "These measurements do not fit one arrow. Check the distances, travels and speed you entered."},
    };
    for (const Case &k : cases) {
        // The controller reads its style through the fixture, so the form is set before make()
        // builds it.
        style = TapeStyle();
        style.form = k.dial ? SightForm::wheel : SightForm::slider;
        SightTapeController &c = make();
        c.setCalibration(k.method);
        for (const auto &[field, text] : k.texts)
            c.setText(field, QString::fromLatin1(text));
        settle();
        EXPECT_FALSE(c.tape()) << k.message;
        // A missing message becomes an empty string, which fails the comparison and names both
        // texts instead of reading an empty optional.
        EXPECT_EQ(c.stopMessage().value_or(QString()), QString::fromLatin1(k.message));
        // Forget this case's typing before the next.
        controller.reset();
        // Typed texts are stored in the database that the cases share. Without writing the
        // defaults back, the "1000000" typed as max distance would still be there for the next
        // case and bring up the wrong message.
        InputMemory::instance().init(database.get());
        // The index is cast to TapeField, which relies on the enum running from 0 without gaps.
        // Fields with no memory key are not remembered and need no reset.
        for (int i = 0; i < tapeFieldCount; ++i) {
            const TapeFieldInfo &info = tapeFieldInfo(TapeField(i));
            if (!info.memoryKey.isEmpty())
                InputMemory::instance().set(info.memoryKey, info.defaultText);
        }
    }
}

TEST_F(SightTapeControllerTest, BowPickKeepsTypedValuesUntilUseProfile)
{
    SightTapeController &c = make();
    c.open(std::nullopt, std::nullopt);
    c.setText(TapeField::speed, QStringLiteral("285"));
    // The speed was typed, so the bow's 290 must not replace it. Radius and draw length were not
    // touched by hand and take the bow's values.
    c.pickBow(bowWith(7, 290));
    EXPECT_EQ(c.text(TapeField::speed), QStringLiteral("285"));
    EXPECT_EQ(c.text(TapeField::sightRadius), QStringLiteral("32.00"));
    EXPECT_EQ(c.text(TapeField::drawLength), QStringLiteral("28.5"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Kept the bow details you typed: speed 285 fps (profile 290 fps)."));
    EXPECT_EQ(messages[0].durationMs, 12000);
    EXPECT_EQ(messages[0].actionLabel, QStringLiteral("Use profile"));
    // Stands in for a tap on "Use profile": the profile's speed goes in, and the field stops
    // counting as typed, so a later pick may fill it again.
    messages[0].action();
    EXPECT_EQ(c.text(TapeField::speed), QStringLiteral("290"));
    EXPECT_FALSE(c.typedByHand(TapeField::speed));

    // Under half a unit of the last shown decimal lists nothing; a zero on the bow writes nothing.
    c.setText(TapeField::speed, QStringLiteral("290.4"));
    messages.clear();
    // The typed 290.4 is 0.4 away from the profile's 290. Speed shows no decimals, so half a unit
    // is 0.5 and the difference is not reported. The radius of 0 leaves the 32.00 from the first
    // pick in place.
    c.pickBow(bowWith(7, 290, 0));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(c.text(TapeField::sightRadius), QStringLiteral("32.00"));
}

TEST_F(SightTapeControllerTest, UnitSwitchConvertsTheDistanceFields)
{
    SightTapeController &c = make();
    // Picking the unit already in use converts nothing and says nothing.
    c.switchUnit(DistanceUnit::yards);
    EXPECT_TRUE(messages.empty());
    c.switchUnit(DistanceUnit::meters);
    // One yard is 0.9144 m and results are rounded to whole numbers: 20 becomes 18.29 and shows
    // 18, 80 becomes 73.15 and shows 73, 5 becomes 4.57 and shows 5.
    EXPECT_EQ(c.text(TapeField::zeroDistance), QStringLiteral("18"));
    EXPECT_EQ(c.text(TapeField::maxDistance), QStringLiteral("73"));
    EXPECT_EQ(c.text(TapeField::step), QStringLiteral("5"));
    EXPECT_EQ(c.marksRows()[0].first, QStringLiteral("37"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Switched to meters: Zero 18, Max 73, Step 5 m. Sight radius and peep "
                                               "stay in inches. Generate the tape again."));
    // The way back also rounds: 18 m is 19.69 yd and shows 20, 73 m is 79.83 yd and shows 80, so a
    // round trip restores both fields.
    c.switchUnit(DistanceUnit::yards);
    EXPECT_EQ(c.text(TapeField::zeroDistance), QStringLiteral("20"));
    EXPECT_EQ(c.text(TapeField::maxDistance), QStringLiteral("80"));
    EXPECT_EQ(InputMemory::instance().get(QStringLiteral("tape.unit")), QStringLiteral("yards"));
}

TEST_F(SightTapeControllerTest, SightPicksFillScalesAndRememberTheirStyle)
{
    // The first two rows differ in letter case alone and must count as the same sight. The third
    // matches the catalog sight whose zero mark is 0.
    gear = {sightRow(1, QStringLiteral("Test"), QStringLiteral("Slide")),
            sightRow(2, QStringLiteral("TEST"), QStringLiteral("slide")),
            sightRow(3, QStringLiteral("Test"), QStringLiteral("Zero"))};
    SightTapeController &c = make();
    c.pickSight(gear[0]);
    EXPECT_EQ(c.text(TapeField::zeroMark), QStringLiteral("1.00"));
    EXPECT_EQ(c.text(TapeField::markPitch), QStringLiteral("0.100"));
    EXPECT_FALSE(c.typedByHand(TapeField::zeroMark));
    c.pickSight(gear[2]);
    // A zero mark of 0 is a real scale value and is written, unlike a zero among a bow's details.
    EXPECT_EQ(c.text(TapeField::zeroMark), QStringLiteral("0.00"));
    // Once typed by hand, the zero mark survives the next pick, which would otherwise write 1.00.
    c.setText(TapeField::zeroMark, QStringLiteral("2.5"));
    c.pickSight(gear[0]);
    EXPECT_EQ(c.text(TapeField::zeroMark), QStringLiteral("2.5"));

    // A changed width is remembered for the sight; moving back to the picked value writes nothing.
    TapeStyle wider = style;
    wider.widthIn = 0.65;
    style = wider;
    c.styleChanged();
    // The key is built from the row in capitals while the other spelling is picked, which shows
    // that brand and model are lowercased before they are joined.
    const QString key = SightTapeController::sightKey(gear[1]);
    EXPECT_EQ(key, QStringLiteral("tape.sight.test|slide"));
    EXPECT_EQ(InputMemory::instance().get(key), QStringLiteral("{\"w\":0.65,\"dial\":false,\"wd\":1.75,\"wt\":0.25,\"wdir\":\"cw\"}"));
    style.widthIn = 0.6;
    c.styleChanged();
    EXPECT_TRUE(InputMemory::instance().get(key)->contains(QStringLiteral("0.65")));
    c.pickSight(gear[1]); // the other letter case shares the memory
    EXPECT_EQ(style.widthIn, 0.65);

    // None leaves the style and remembers nothing after.
    c.pickSight(std::nullopt);
    style.widthIn = 0.8;
    c.styleChanged();
    EXPECT_TRUE(InputMemory::instance().get(key)->contains(QStringLiteral("0.65")));

    // The text's "w" is not a number. The diameter comes out as the 2.5 passed as an argument, not
    // as the 2.0 in the text.
    const TapeStyle base;
    EXPECT_EQ(SightTapeController::tapeStyleForSight(base, true, QStringLiteral("{\"w\":\"wide\",\"wd\":2.0}"), 2.5,
                                                     std::nullopt, 0.5)
                  .wheelDiameterIn,
              2.5);
    // A "dial" that is no boolean does not spoil its neighbours: the width 0.7 and the direction
    // are still taken.
    const TapeStyle mixed = SightTapeController::tapeStyleForSight(
        base, true, QStringLiteral("{\"w\":0.7,\"dial\":\"yes\",\"wdir\":\"ccw\"}"), std::nullopt, std::nullopt, 0.5);
    EXPECT_EQ(mixed.widthIn, 0.7);
    EXPECT_EQ(mixed.form, SightForm::wheel);
    EXPECT_EQ(mixed.wheelDirection, WheelDirection::counterClockwise);
}

TEST_F(SightTapeControllerTest, WheelTurnsFieldAndStyleFollowEachOther)
{
    SightTapeController &c = make();
    EXPECT_EQ(c.text(TapeField::wheelTurns), QStringLiteral("0.25"));
    // The comma counts as a decimal sign. Writing the style calls styleChanged() straight back
    // through the fixture, and that echo must not reformat the text as "0.43" under the typist's
    // hands.
    c.setText(TapeField::wheelTurns, QStringLiteral("0,43"));
    EXPECT_EQ(style.wheelTurnsPerInch, 0.43);
    EXPECT_EQ(c.text(TapeField::wheelTurns), QStringLiteral("0,43"));
    // Values out of range and texts that are no number must leave the style alone, so the count of
    // writes stays put.
    const int writes = styleWrites;
    for (const char *bad : {"0.04", "25", "abc"})
        c.setText(TapeField::wheelTurns, QString::fromLatin1(bad));
    EXPECT_EQ(styleWrites, writes);
    style.wheelTurnsPerInch = 1;
    c.styleChanged();
    EXPECT_EQ(c.text(TapeField::wheelTurns), QStringLiteral("1"));
}

TEST_F(SightTapeControllerTest, WeatherFillsTheDensityAltitudeOrSaysWhy)
{
    SightTapeController &c = make();
    c.pullWeatherDensityAltitude();
    c.pullWeatherDensityAltitude();
    ASSERT_EQ(air.pending.size(), 2u);
    // Answers are handed over in an order the test chooses. The first request is stale once the
    // second was made, so its otherwise usable answer is dropped.
    air.pending[0](TapeAir{0.5, 1013.25, 15, false}); // overtaken by the second tap
    EXPECT_EQ(c.text(TapeField::densityAlt), QStringLiteral("0"));
    // This answer belongs to the latest request, yet its 2000 in place of 1013.25 is refused: the
    // field stays and a message gives the failure.
    air.pending[1](TapeAir{0.5, 2000, 15, false});
    EXPECT_EQ(c.text(TapeField::densityAlt), QStringLiteral("0"));
    EXPECT_TRUE(messages.back().text.startsWith(QStringLiteral("Couldn't get the weather here.")));

    c.pullWeatherDensityAltitude();
    // The last member is true here, and the message then ends by calling the position approximate.
    air.pending[2](TapeAir{0.4, 900, 25, true});
    EXPECT_NE(c.text(TapeField::densityAlt), QStringLiteral("0"));
    EXPECT_TRUE(messages.back().text.startsWith(QStringLiteral("Density altitude ") + c.text(TapeField::densityAlt)));
    EXPECT_TRUE(messages.back().text.endsWith(QStringLiteral("at the station. The position is only approximate.")));

    c.pullWeatherDensityAltitude();
    // The callback lives on in the fixture's air source after the controller is gone. Nothing is
    // expected after it runs; the test passes if the late answer does no harm.
    controller.reset();
    air.pending[3](TapeAir{0.4, 900, 25, false}); // the screen has gone: nothing happens
}

TEST_F(SightTapeControllerTest, SavedTapeTimesTheGeometryAndNotTheWheel)
{
    style.form = SightForm::wheel;
    SightTapeController &c = make();
    c.open(bowWith(4, 300), std::nullopt);
    c.setText(TapeField::dialRatio, QStringLiteral("2"));
    settle();
    ASSERT_TRUE(c.tape());
    // An empty name asks for the default one, built from the speed.
    const std::optional<SightTape> saved = c.tapeToSave(QString());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->bowId, 4);
    EXPECT_EQ(saved->name, QStringLiteral("300 fps tape"));
    ASSERT_EQ(saved->marks.size(), qsizetype(c.tape()->size()));
    // Stored marks are multiplied by the dial ratio of 2. The wheel form adds no factor of its own
    // to them, although it is set in the style.
    for (qsizetype i = 0; i < saved->marks.size(); ++i)
        EXPECT_DOUBLE_EQ(saved->marks[i].mark, 2 * (*c.tape())[std::size_t(i)].markIn);
    EXPECT_EQ(c.title(), QStringLiteral("Club bow #2 sight tape"));
    EXPECT_EQ(c.pdfFileName(), QStringLiteral("Club_bow_#2_sight_tape.pdf"));

    // A ratio of 0 would flatten every mark to 0, so the geometry falls back to a factor of 1.
    c.setText(TapeField::dialRatio, QStringLiteral("0"));
    EXPECT_EQ(c.geometry().factor(), 1);
}
