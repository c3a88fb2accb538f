#include "core/Commands.h"

#include "Classes/Cables/Rumb.h"
#include "GUI/blocksalign/blocksalign.h"
#include "GUI/markcables/markcables.h"
#include "GUI/panels/panels.h"
#include "core/CommandGuard.h"

void PanelsCommand()
{
    SafeExecute(QStringLiteral("CreatePanel"), [] { OpenCommandWindow<Panels>(); });
}

void MarkCablesCommand()
{
    SafeExecute(QStringLiteral("MarkCables"), [] { OpenCommandWindow<MarkCables>(); });
}

void RumbCommand()
{
    SafeExecute(QStringLiteral("RUMB"), [] { Rumb::DrawRumbPolylines(); });
}

void BlocksAlignCommand()
{
    SafeExecute(QStringLiteral("DOLVIBlocksAlign"), [] { OpenCommandWindow<BlocksAlign>(); });
}
