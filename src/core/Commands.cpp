#include "core/Commands.h"

#include "GUI/blocksalign/blocksalign.h"
#include "core/CommandGuard.h"

void BlocksAlignCommand()
{
    SafeExecute(QStringLiteral("DOLVIBlocksAlign"), [] { OpenCommandWindow<BlocksAlign>(); });
}
