#include "core/Commands.h"

#include "GUI/blocksalign/blocksalign.h"
#include "GUI/panels/panels.h"
#include "core/CommandGuard.h"

void PanelsCommand()
{
    SafeExecute(QStringLiteral("CreatePanel"), [] { OpenCommandWindow<Panels>(); });
}

void BlocksAlignCommand()
{
    SafeExecute(QStringLiteral("DOLVIBlocksAlign"), [] { OpenCommandWindow<BlocksAlign>(); });
}
