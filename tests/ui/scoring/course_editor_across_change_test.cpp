// The course editor open while another writer (a sync) changes the course under it:
// Save stores what the user changed onto the course as stored then.

#include "features/scoring/ui/course_editor/course_editor_screen.h"
#include "ui/scoring/score_fixture.h"

#include <functional>

namespace {

class SteadyCourseEditorAcrossChange : public ScoreFixture
{
protected:
    // Stores a new course on each call and gives its id, so one case's changes never reach the
    // next.
    qint64 storedCourse()
    {
        Course course;
        course.name = QStringLiteral("Ridge");
        course.club = QStringLiteral("Hill Bowmen");
        for (const auto &[label, yards] : {std::pair{"A", 20}, std::pair{"B", 30}, std::pair{"C", 40}}) {
            CourseTarget t;
            t.label = QString::fromUtf8(label);
            t.animal = QStringLiteral("deer");
            t.yards = yards;
            course.targets.append(t);
        }
        return *courses->save(course)->id;
    }
};

TEST_F(SteadyCourseEditorAcrossChange, SaveKeepsWhatAnotherWriterStored)
{
    struct Case
    {
        const char *name;
        std::function<void(CourseEditorScreen &)> edit;
        QString courseName;
        double firstYards;
    };
    const Case cases[] = {
        {"the name", [](CourseEditorScreen &editor) { editor.setName(QStringLiteral("Ridge loop")); },
         QStringLiteral("Ridge loop"), 20},
        {"a station",
         [](CourseEditorScreen &editor) {
             // The station is copied whole and one value changed, so it goes back with its id and
             // label as they were.
             CourseTarget first = editor.targets().front();
             first.yards = 25;
             editor.applyTarget(0, first);
         },
         QStringLiteral("Ridge"), 25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 id = storedCourse();
        // Opened before the sync writes, so it starts from the club Hill Bowmen and 30 yards at
        // station B.
        CourseEditorScreen editor(registry, courses->byId(id), [] { return QList<FavoriteClub>{}; });
        // A sync brings another device's club and station B's yardage while the editor is open.
        clock.advanceMs(60000);
        const qint64 b = *courses->byId(id)->targets[1].id;
        // Written straight to the tables, past the repository's save, with a time 60 seconds after
        // the course was stored.
        db->db().rawUpdate(QStringLiteral("UPDATE courses SET club = ?, updated_at = ? WHERE id = ?"),
                           {QStringLiteral("Valley Archers"), clock.nowMs(), id});
        db->db().rawUpdate(QStringLiteral("UPDATE course_targets SET yards = 35, updated_at = ? WHERE id = ?"),
                           {clock.nowMs(), b});
        // Save then comes one second after the sync, not in the same millisecond.
        clock.advanceMs(1000);

        c.edit(editor);
        ASSERT_TRUE(editor.save());
        const Course after = *courses->byId(id);
        EXPECT_EQ(after.name, c.courseName);
        // The user touched neither the club nor station B. Had Save written back what the editor
        // opened with, these would be Hill Bowmen and 30 again.
        EXPECT_EQ(after.club, QStringLiteral("Valley Archers"));
        ASSERT_EQ(after.targets.size(), 3);
        EXPECT_EQ(after.targets[0].yards, c.firstYards);
        EXPECT_EQ(after.targets[1].yards, 35.0);
        EXPECT_EQ(after.targets[2].yards, 40.0);
    }
}

} // namespace
