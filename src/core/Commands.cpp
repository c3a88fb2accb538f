#include "core/Commands.h"

#include "Classes/Cables/Rumb.h"
#include "Classes/Racks/RackMethods.h"
#include "GUI/blocksalign/blocksalign.h"
#include "GUI/dolvisettings/dolvisettingswindow.h"
#include "GUI/fillrack/fillrack.h"
#include "GUI/kuvo/kuvo.h"
#include "GUI/markcables/markcables.h"
#include "GUI/panels/panels.h"
#include "GUI/racks/racks.h"
#include "core/CommandGuard.h"

void KuvoCommand()
{
    SafeExecute(QStringLiteral("KUVO"), [] { OpenCommandWindow<KUVO>(); });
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

void FillRackCommand()
{
    SafeExecute(QStringLiteral("FillRack"), [] { OpenCommandWindow<FillRack>(); });
}

void DrawFreeCommand()
{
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
