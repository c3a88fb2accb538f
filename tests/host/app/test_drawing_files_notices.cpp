// What the host's file actions tell the plug-in: a Save or Save As raises the
// editor's saveComplete with the file written (a copy saved elsewhere and a
// failed save raise nothing); New and Open raise documentToBeDestroyed for the
// drawing they replace, before it goes.
#include "DrawingFiles.h"

#include <hostsdk/documents.h>
#include <hostsdk/editor.h>
#include <hostsdk/host.h>
#include <hostsdk/testing.h>

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace test_drawing_files_notices {

// Records each notice as one line of text in heard, so a test compares the whole sequence, order
// included, against one list.
class Listener : public AcEditorReactor, public AcApDocManagerReactor {
public:
    void saveComplete(AcDbDatabase* db, const ACHAR* actualName) override
    {
        // The tests expect no suffix, so a save reported for a database the document manager maps
        // to no document fails them.
        heard << QStringLiteral("save %1%2").arg(QString::fromWCharArray(actualName),
                                                 acDocManager->document(db) ? "" : " (no document)");
    }
    void documentToBeDestroyed(AcApDocument* doc) override
    {
        heard << QStringLiteral("destroy %1").arg(QString::fromWCharArray(doc->fileName()));
    }
    QStringList heard;
};

class DrawingFilesNotices : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clears the host's state first, so nothing left from an earlier test is heard.
        hostsdk::testing::reset();
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(files.newDrawing(path("a.dxf")), QString());
        // The listener is added only after a.dxf is made, so notices from creating it are not
        // recorded.
        acedEditor->addReactor(&listener);
        acDocManager->addReactor(&listener);
    }
    void TearDown() override
    {
        // Removed before reset and before the fixture's members go, so the host keeps no pointer
        // to the listener once it is destroyed.
        acedEditor->removeReactor(&listener);
        acDocManager->removeReactor(&listener);
        hostsdk::testing::reset();
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    dolvihost::DrawingFiles files;
    Listener listener;
};

TEST_F(DrawingFilesNotices, SaveAndSaveAsTellTheFileWrittenACopyDoesNot)
{
    // Copy and Save As need other/ to exist; the failed-save test depends on missing/ never being
    // made.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("other")));
    ASSERT_EQ(files.saveDrawing(dolvihost::DrawingFiles::SaveMode::Save), QString());
    // The Copy sits between Save and Save As, so the two-line expectation shows it raised nothing.
    ASSERT_EQ(files.saveDrawing(dolvihost::DrawingFiles::SaveMode::Copy, path("other/copy.dxf")), QString());
    ASSERT_EQ(files.saveDrawing(dolvihost::DrawingFiles::SaveMode::SaveAs, path("other/b.dxf")), QString());
    EXPECT_EQ(listener.heard, (QStringList{"save " + path("a.dxf"), "save " + path("other/b.dxf")}));
}

TEST_F(DrawingFilesNotices, AFailedSaveTellsNothing)
{
    EXPECT_NE(files.saveDrawing(dolvihost::DrawingFiles::SaveMode::SaveAs, path("missing/b.dxf")), QString());
    EXPECT_TRUE(listener.heard.isEmpty()) << listener.heard.join("; ").toStdString();
}

TEST_F(DrawingFilesNotices, NewAndOpenTellThatTheDrawingTheyReplaceGoes)
{
    ASSERT_EQ(files.saveDrawing(dolvihost::DrawingFiles::SaveMode::Save), QString());
    // Cleared so that only the notices of New and Open are compared.
    listener.heard.clear();
    ASSERT_EQ(files.newDrawing(path("b.dxf")), QString());
    // New made b.dxf current, so this Open replaces b.dxf; a.dxf was saved above so it can be
    // opened.
    ASSERT_EQ(files.openDrawing(path("a.dxf")), QString());
    EXPECT_EQ(listener.heard, (QStringList{"destroy " + path("a.dxf"), "destroy " + path("b.dxf")}));
}

}  // namespace test_drawing_files_notices
