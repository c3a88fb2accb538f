// The editor's and the document manager's reactors: saveComplete when the host
// says it saved a drawing, documentCreated when it has opened a document (made
// current first), documentToBeDestroyed when it closes a document, while the
// document is still whole; added once, removable while called.
#include "svc_fixture.h"

#include <hostsdk/host.h>

#include <QString>
#include <QStringList>

namespace test_svc_reactors {

using svctest::SvcTest;

// Notes every notification as "save <db is doc's> <file>" or "destroy <title> <still open>".
class Listener : public AcEditorReactor, public AcApDocManagerReactor {
public:
    void saveComplete(AcDbDatabase* db, const ACHAR* actualName) override
    {
        AcApDocument* doc = acDocManager->document(db);
        heard << QStringLiteral("save %1 %2")
                     .arg(doc ? QString::fromWCharArray(doc->docTitle()) : QStringLiteral("?"),
                          QString::fromWCharArray(actualName));
    }
    void documentCreated(AcApDocument* doc) override
    {
        created << QStringLiteral("%1 %2").arg(QString::fromWCharArray(doc->docTitle()),
                                                   acDocManager->curDocument() == doc ? QStringLiteral("current")
                                                                                      : QStringLiteral("not current"));
    }
    void documentToBeDestroyed(AcApDocument* doc) override
    {
        const bool open = acDocManager->document(doc->database()) == doc && doc->database() != nullptr;
        heard << QStringLiteral("destroy %1 %2").arg(QString::fromWCharArray(doc->docTitle()),
                                                    open ? QStringLiteral("open") : QStringLiteral("gone"));
        if (removeSelf) {
            acDocManager->removeReactor(this);
            acedEditor->removeReactor(this);
        }
    }
    QStringList heard, created;
    bool removeSelf = false;
};

class ReactorsTest : public SvcTest {
protected:
    void TearDown() override
    {
        for (Listener* l : {&first, &second}) {
            acedEditor->removeReactor(l);
            acDocManager->removeReactor(l);
        }
    }
    void addBoth(Listener& l)
    {
        acedEditor->addReactor(&l);
        acDocManager->addReactor(&l);
    }
    Listener first, second;
};

TEST_F(ReactorsTest, SaveCompleteReachesEachEditorReactorOnceInOrder)
{
    addBoth(first);
    addBoth(first);
    addBoth(second);
    hostsdk::raiseSaveComplete(db, QStringLiteral("/x/saved.dxf"));
    EXPECT_EQ(first.heard, QStringList{"save drawing.dwg /x/saved.dxf"});
    EXPECT_EQ(second.heard, QStringList{"save drawing.dwg /x/saved.dxf"});
}

TEST_F(ReactorsTest, ClosingADocumentTellsTheReactorsWhileItIsStillOpen)
{
    addBoth(first);
    AcApDocument& other = hostsdk::testing::newDocument(dir.filePath(QStringLiteral("other.dxf")));
    hostsdk::closeDocument(&other);
    hostsdk::closeAllDocuments();
    EXPECT_EQ(first.heard, (QStringList{"destroy other.dxf open", "destroy drawing.dwg open"}));
    EXPECT_EQ(acDocManager->documentCount(), 0);
}

TEST_F(ReactorsTest, OpeningADocumentTellsTheReactorsOnceItIsCurrent)
{
    addBoth(first);
    AcApDocument& other = hostsdk::testing::newDocument(dir.filePath(QStringLiteral("other.dxf")));
    hostsdk::createDocument(dir.filePath(QStringLiteral("third.dxf")), nullptr, false);
    EXPECT_EQ(first.created, (QStringList{"other.dxf current", "third.dxf not current"}));
    EXPECT_EQ(acDocManager->curDocument(), &other);
}

TEST_F(ReactorsTest, ARemovedReactorHearsNothing)
{
    addBoth(first);
    acedEditor->removeReactor(&first);
    acDocManager->removeReactor(&first);
    hostsdk::raiseSaveComplete(db, QStringLiteral("/x/saved.dxf"));
    hostsdk::closeDocument(doc);
    EXPECT_TRUE(first.heard.isEmpty()) << first.heard.join("; ").toStdString();
}

// A reactor that removes itself while it is called is not called again, and
// the reactors after it are still called.
TEST_F(ReactorsTest, AReactorMayRemoveItselfWhileItIsCalled)
{
    first.removeSelf = true;
    addBoth(first);
    addBoth(second);
    AcApDocument& other = hostsdk::testing::newDocument(dir.filePath(QStringLiteral("other.dxf")));
    hostsdk::closeDocument(&other);
    hostsdk::closeDocument(doc);
    EXPECT_EQ(first.heard, QStringList{"destroy other.dxf open"});
    EXPECT_EQ(second.heard, (QStringList{"destroy other.dxf open", "destroy drawing.dwg open"}));
}

}  // namespace test_svc_reactors
