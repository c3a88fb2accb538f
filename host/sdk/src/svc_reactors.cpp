// The reactors of the editor and the document manager: kept in the order
// added, called from a copy of the list so that a reactor may remove itself
// (or another) while it is called; one removed meanwhile is not called.
#include <hostsdk/documents.h>
#include <hostsdk/editor.h>
#include <hostsdk/host.h>

#include "svc_internal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

template <typename Reactor>
struct ReactorList {
    std::vector<Reactor*> reactors;

    void add(Reactor* r)
    {
        if (r && std::find(reactors.begin(), reactors.end(), r) == reactors.end()) reactors.push_back(r);
    }
    void remove(Reactor* r) { reactors.erase(std::remove(reactors.begin(), reactors.end(), r), reactors.end()); }
    template <typename Call>
    void raise(Call call)
    {
        const std::vector<Reactor*> now = reactors;
        for (Reactor* r : now)
            if (std::find(reactors.begin(), reactors.end(), r) != reactors.end()) call(r);
    }
};

ReactorList<AcRxEventReactor>& editorReactors()
{
    static ReactorList<AcRxEventReactor> list;
    return list;
}

ReactorList<AcApDocManagerReactor>& documentReactors()
{
    static ReactorList<AcApDocManagerReactor> list;
    return list;
}

}  // namespace

HOSTSDK_DEFINE_RX(AcRxEventReactor, AcRxObject, L"")
HOSTSDK_DEFINE_RX(AcEditorReactor, AcRxEventReactor, L"")

void AcEditor::addReactor(AcRxEventReactor* reactor) { editorReactors().add(reactor); }
void AcEditor::removeReactor(AcRxEventReactor* reactor) { editorReactors().remove(reactor); }

AcEditor* acedEditorPtr()
{
    static AcEditor editor;
    return &editor;
}

void AcApDocManager::addReactor(AcApDocManagerReactor* reactor) { documentReactors().add(reactor); }
void AcApDocManager::removeReactor(AcApDocManagerReactor* reactor) { documentReactors().remove(reactor); }

namespace hostsdk {

void raiseSaveComplete(AcDbDatabase* db, const QString& fileName)
{
    const std::wstring name = fileName.toStdWString();
    editorReactors().raise([&](AcRxEventReactor* r) {
        if (AcEditorReactor* editor = AcEditorReactor::cast(r)) editor->saveComplete(db, name.c_str());
    });
}

namespace detail {

void raiseDocumentCreated(AcApDocument* doc)
{
    documentReactors().raise([doc](AcApDocManagerReactor* r) { r->documentCreated(doc); });
}

void raiseDocumentToBeDestroyed(AcApDocument* doc)
{
    documentReactors().raise([doc](AcApDocManagerReactor* r) { r->documentToBeDestroyed(doc); });
}

}  // namespace detail
}  // namespace hostsdk
