/*
 * Each command function wraps its work in SafeExecute under the command's name, so an exception
 * ends as an error box and the command returns normally. Most only create a tracked, modeless
 * window with OpenCommandWindow and return at once. DrawFree and RUMB do their drawing work inside
 * the call, so the guard's EventLoopScope is held while their prompts wait, and an unload is
 * refused meanwhile.
 */
#include "core/Commands.h"

#include "Classes/Cables/Rumb.h"
#include "Classes/Racks/RackMethods.h"
#include "GUI/autocad_get/AutoCAD_Get.h"
#include "GUI/blocksalign/blocksalign.h"
#include "GUI/dolvisettings/dolvisettingswindow.h"
#include "GUI/equipmentassignment/equipmentassignment.h"
#include "GUI/fillrack/fillrack.h"
#include "GUI/kuvo/kuvo.h"
#include "GUI/markcables/markcables.h"
#include "GUI/panels/panels.h"
#include "GUI/racks/racks.h"
#include "GUI/schemesmanager/schemesmanager.h"
#include "core/CommandGuard.h"

#include <QFileInfo>
#include <QMessageBox>

#include <stdexcept>

void KuvoCommand()
{
    SafeExecute(QStringLiteral("KUVO"), [] { OpenCommandWindow<KUVO>(); });
}

void SmCommand()
{
    SafeExecute(QStringLiteral("SchemesManager"), [] {
        // The throw reaches the guard, which shows "No active document." in the "SchemesManager
        // Error" box.
        if (!AutoCAD_Get::CurrentDocument())
            throw std::runtime_error("No active document.");
        const QString file = AutoCAD_Get::CurrentDrawingFile();
        // The project database lives beside the drawing: without a folder it
        // would land wherever the host process happens to run.
        if (file.isEmpty() || QFileInfo(file).isRelative()) {
            QMessageBox::warning(GetAcadMainWindow(), QStringLiteral("Schemes Manager"),
                                 QStringLiteral("The drawing has not been saved yet. Save it first: its project "
                                                "database is kept in the drawing's folder."));
            // A plain return ends the command normally with no window opened.
            return;
        }
        // The window receives the drawing's absolute folder with a trailing "/".
        OpenCommandWindow<SchemesManager>(QFileInfo(file).absolutePath() + QStringLiteral("/"));
    });
}

void RacksCommand()
{
    SafeExecute(QStringLiteral("DrawRack"), [] { OpenCommandWindow<Racks>(); });
}

void PanelsCommand()
{
    SafeExecute(QStringLiteral("CreatePanel"), [] { OpenCommandWindow<Panels>(); });
}

void MarkCablesCommand()
{
    SafeExecute(QStringLiteral("MarkCables"), [] { OpenCommandWindow<MarkCables>(); });
}

void EquipmentAssignmentsCommand()
{
    SafeExecute(QStringLiteral("EquipmentAssignments"), [] { OpenCommandWindow<EquipmentAssignment>(); });
}

void FillRackCommand()
{
    SafeExecute(QStringLiteral("FillRack"), [] { OpenCommandWindow<FillRack>(); });
}

void DrawFreeCommand()
{
    // No window is opened; the guard's scope stays held until the placement ends or is cancelled.
    SafeExecute(QStringLiteral("DrawFree"), [] { RackMethods::DrawFree(); });
}

void DolviSettingsCommand()
{
    SafeExecute(QStringLiteral("DolviSettings"), [] { OpenCommandWindow<DolviSettingsWindow>(); });
}

void RumbCommand()
{
    SafeExecute(QStringLiteral("RUMB"), [] { Rumb::DrawRumbPolylines(); });
}

void BlocksAlignCommand()
{
    SafeExecute(QStringLiteral("DOLVIBlocksAlign"), [] { OpenCommandWindow<BlocksAlign>(); });
}
