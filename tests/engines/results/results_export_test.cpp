/*
 * Checks the CSV and JSON exports of shoot rounds, first against exact text and then by reading
 * them back. The shared fixture has one round scored by ends and one scored by 3D targets, with
 * gaps, a miss, an empty archer and names that need quoting. The last test writes the three
 * exports to the test artifact folder and lets a Python script add up the arrows and compare them
 * with the totals, so python3 must be installed to run it.
 */
#include "features/scoring/results/results_export.h"
#include "engines/results/results_fixtures.h"
#include "common/test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

using namespace results_fixtures;

namespace {

QList<ShootRound> fixtureRounds()
{
    // The first end is an X ten plus 9, 9, 8, 7 and a miss, 43 points from six arrows. With the 19
    // points added below, Ann has 62 from eight.
    RoundArcher ann = archerEnds(QStringLiteral("Ann"), {{11, 9, 9, 8, 7, 0}});
    // Keys are zero-based, so 6 is exported as end 7. The ends between are absent, not empty.
    ann.ends[6][0] = ArrowShot{10, false, std::nullopt, std::nullopt}; // first end at 70 m
    ann.ends[6][2] = ArrowShot{9, false, std::nullopt, std::nullopt};  // arrow 2 left out
    // The second archer has shot nothing: he gets a totals row of zeros but no arrow rows. His
    // name needs both an apostrophe and quotes.
    ShootRound outdoor = roundEnds(1, QStringLiteral("wa1440_men"), {ann, archerEnds(QStringLiteral("-Bob, Jr"), {})});
    outdoor.name = QStringLiteral("Club \"Open\", 1440");
    outdoor.location = QStringLiteral("=Field");
    // Targets 0 and 2 are scored and 1 is skipped, so the exports show targets 1 and 3, together
    // 22 points.
    ShootRound woods = round3d(2, {archer3d(QStringLiteral("Cy Zo\u00eb"), {{0, 14}, {2, 8}})}, 3);
    woods.name = QStringLiteral("Woods");
    return {outdoor, woods};
}

TEST(ResultsExport, CellsQuoteAndDefuseFormulas)
{
    // Text that starts with =, +, -, @ or a tab gets an apostrophe, so that a spreadsheet does not
    // run it as a formula. Quoting comes after that, which is why "-x, y" has its apostrophe
    // inside the quotes. The number -5 stays bare: only strings are treated this way.
    const QList<std::pair<QVariant, QString>> cases{
        {QVariant(), ""},
        {QString("plain"), "plain"},
        {QString("=SUM(A1)"), "'=SUM(A1)"},
        {QString("a,b"), "\"a,b\""},
        {QString("say \"hi\""), "\"say \"\"hi\"\"\""},
        {QString("-x, y"), "\"'-x, y\""},
        {QString("+1"), "'+1"},
        {QString("@home"), "'@home"},
        {QString("\tTab"), "'\tTab"},
        {QString("line\nbreak"), "\"line\nbreak\""},
        {-5, "-5"},
        {QString(), ""},
    };
    for (const auto &[value, cell] : cases)
        EXPECT_EQ(ResultsExport::cell(value), cell) << value.toString().toStdString();
    // One minute before midnight must still give the same day.
    EXPECT_EQ(ResultsExport::date(QDateTime(QDate(2026, 3, 5), QTime(23, 59))), QStringLiteral("2026-03-05"));
    EXPECT_EQ(ResultsExport::fileName(ResultsFile::summaryCsv, "quivora-results"), "quivora-results-totals.csv");
    EXPECT_EQ(ResultsExport::fileName(ResultsFile::arrowsCsv, "quivora-results"), "quivora-results-arrows.csv");
    EXPECT_EQ(ResultsExport::fileName(ResultsFile::json, "quivora-results"), "quivora-results.json");
}

TEST(ResultsExport, GoldenFiles)
{
    const QList<ShootRound> rounds = fixtureRounds();
    // A 3D round leaves X count and possible empty, while an archer without arrows in a known
    // format gets 0 and the full 1440. Lines end in CR LF, the last one too.
    EXPECT_EQ(ResultsExport::summaryCsv(rounds),
              QStringLiteral("Date,Round,Format,Location,Archer,Arrows or targets scored,Total,X count,Possible\r\n"
                             "2026-03-05,\"Club \"\"Open\"\", 1440\",WA 1440 (90/70/50/30 m),'=Field,Ann,8,62,1,1440\r\n"
                             "2026-03-05,\"Club \"\"Open\"\", 1440\",WA 1440 (90/70/50/30 m),'=Field,\"'-Bob, Jr\",0,0,0,1440\r\n"
                             "2026-03-05,Woods,3D (ASA),,Cy Zo\u00eb,2,22,,\r\n"));
    const QString r = QStringLiteral("2026-03-05,\"Club \"\"Open\"\", 1440\",WA 1440 (90/70/50/30 m),Ann,");
    // The miss is written as a row with value 0, but the arrow left out of end 7 has no row, so
    // the numbering goes from 7,1 to 7,3. The distance changes with the end number, from 90 m in
    // end 1 to 70 m in end 7.
    EXPECT_EQ(ResultsExport::arrowsCsv(rounds),
              QStringLiteral("Date,Round,Format,Archer,End or target,Arrow in end,Value,X,Distance\r\n") + r
                  + "1,1,10,X,90 m\r\n" + r + "1,2,9,,90 m\r\n" + r + "1,3,9,,90 m\r\n" + r + "1,4,8,,90 m\r\n" + r
                  + "1,5,7,,90 m\r\n" + r + "1,6,0,,90 m\r\n" + r + "7,1,10,,70 m\r\n" + r + "7,3,9,,70 m\r\n"
                  + QStringLiteral("2026-03-05,Woods,3D (ASA),Cy Zo\u00eb,1,1,14,,\r\n"
                                   "2026-03-05,Woods,3D (ASA),Cy Zo\u00eb,3,1,8,,\r\n"));
    // JSON keeps names as entered, without the apostrophes of the CSV. An X is a string among
    // numbers, and an end is a plain list, so the gap in Ann's second one is not visible. Targets
    // keep their one-based numbers as keys. Escapes do not work in a raw literal, hence the
    // directly typed ë.
    EXPECT_EQ(ResultsExport::json(rounds), QStringLiteral(R"({
  "exportedBy": "Quivora",
  "rounds": [
    {
      "name": "Club \"Open\", 1440",
      "date": "2026-03-05",
      "format": "wa1440_men",
      "scoringSystem": null,
      "location": "=Field",
      "archers": [
        {
          "name": "Ann",
          "total": 62,
          "xCount": 1,
          "ends": [
            [
              "X",
              9,
              9,
              8,
              7,
              0
            ],
            [
              10,
              9
            ]
          ]
        },
        {
          "name": "-Bob, Jr",
          "total": 0,
          "xCount": 0,
          "ends": []
        }
      ]
    },
    {
      "name": "Woods",
      "date": "2026-03-05",
      "format": "3d",
      "scoringSystem": "asa",
      "location": "",
      "archers": [
        {
          "name": "Cy Zoë",
          "total": 22,
          "targets": {
            "1": 14,
            "3": 8
          }
        }
      ]
    }
  ]
})"));
    EXPECT_EQ(ResultsExport::json({}), QStringLiteral("{\n  \"exportedBy\": \"Quivora\",\n  \"rounds\": []\n}"));
}

TEST(ResultsExport, UnknownFormatKeepsItsIdAndLeavesPossibleEmpty)
{
    // An id the format list does not know must not stop the export: the arrows still count, 2 for
    // 19 points, while possible and distance stay empty.
    ShootRound future = roundEnds(3, QStringLiteral("future_format"), {archerEnds(QStringLiteral("Ann"), {{10, 9}})});
    future.name = QStringLiteral("New");
    EXPECT_TRUE(ResultsExport::summaryCsv({future}).endsWith(QStringLiteral(",Ann,2,19,0,\r\n")));
    EXPECT_TRUE(ResultsExport::arrowsCsv({future}).endsWith(QStringLiteral(",Ann,1,2,9,,\r\n")));
    EXPECT_TRUE(ResultsExport::json({future}).contains(QStringLiteral("\"format\": \"future_format\"")));
}

// The three files read back by a spreadsheet-grade CSV reader agree with each other
// and with the recorded arrows.
TEST(ResultsExport, FilesReadBackWithPython)
{
    const QList<ShootRound> rounds = fixtureRounds();
    const QDir dir(testArtifactDir());
    // The file closes when the lambda returns, so its contents are on disk before Python starts.
    // It is opened without text mode, which would change the line endings on some platforms.
    const auto write = [&](const QString &name, const QString &text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    };
    write("results-totals.csv", ResultsExport::summaryCsv(rounds));
    write("results-arrows.csv", ResultsExport::arrowsCsv(rounds));
    write("results.json", ResultsExport::json(rounds));
    const QString script = QStringLiteral(R"(
import csv, json, sys, os
d = sys.argv[1]
def rows(name):
    with open(os.path.join(d, name), newline='', encoding='utf-8') as f:
        return list(csv.DictReader(f))
totals = rows('results-totals.csv')
arrows = rows('results-arrows.csv')
data = json.load(open(os.path.join(d, 'results.json'), encoding='utf-8'))
expected = {
  ('Club "Open", 1440', 'Ann', '1', '1', '10', 'X', '90 m'), ('Club "Open", 1440', 'Ann', '1', '2', '9', '', '90 m'),
  ('Club "Open", 1440', 'Ann', '1', '3', '9', '', '90 m'), ('Club "Open", 1440', 'Ann', '1', '4', '8', '', '90 m'),
  ('Club "Open", 1440', 'Ann', '1', '5', '7', '', '90 m'), ('Club "Open", 1440', 'Ann', '1', '6', '0', '', '90 m'),
  ('Club "Open", 1440', 'Ann', '7', '1', '10', '', '70 m'), ('Club "Open", 1440', 'Ann', '7', '3', '9', '', '70 m'),
  ('Woods', 'Cy Zo\u00eb', '1', '1', '14', '', ''), ('Woods', 'Cy Zo\u00eb', '3', '1', '8', '', ''),
}
seen = [(r['Round'], r['Archer'], r['End or target'], r['Arrow in end'], r['Value'], r['X'], r['Distance']) for r in arrows]
assert sorted(seen) == sorted(expected), seen
names = {"'-Bob, Jr"}
for t in totals:
    mine = [a for a in arrows if a['Round'] == t['Round'] and a['Archer'] == t['Archer']]
    assert int(t['Total']) == sum(int(a['Value']) for a in mine), t
    assert int(t['Arrows or targets scored']) == len(mine), t
    if t['X count']:
        assert int(t['X count']) == sum(1 for a in mine if a['X'] == 'X'), t
jt = {}
for r in data['rounds']:
    for a in r['archers']:
        jt[(r['name'], a['name'])] = (a['total'], a.get('xCount'))
        if 'ends' in a:
            assert a['total'] == sum(10 if v == 'X' else v for e in a['ends'] for v in e)
for t in totals:
    name = t['Archer'][1:] if t['Archer'] in names else t['Archer']
    total, x = jt[(t['Round'], name)]
    assert total == int(t['Total'])
    assert (x is None and t['X count'] == '') or x == int(t['X count'])
assert len(jt) == len(totals) == 3
print('ok')
)");
    QProcess python;
    // With -c, the argument after the script arrives as sys.argv[1], the folder to read.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), script, dir.path()});
    ASSERT_TRUE(python.waitForFinished(waitLimitMs));
    // A failed assert in the script gives a non-zero exit code, and its traceback on stderr
    // becomes the failure message.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // Printed as the last statement, so it shows that all checks were reached.
    EXPECT_EQ(python.readAllStandardOutput().trimmed(), "ok");
}

} // namespace
