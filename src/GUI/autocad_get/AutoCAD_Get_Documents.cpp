/*
 * Gives windows the current document and its file name.
 */
#include "GUI/autocad_get/AutoCAD_Get.h"

#include "Classes/Attributes/CommonMethods.h"
#include "Classes/AutoCAD/DrawingScopes.h"

AcApDocument* AutoCAD_Get::CurrentDocument()
{
    return DrawingScopes::CurrentDocument();
}

QString AutoCAD_Get::CurrentDrawingFile()
{
    AcApDocument* doc = CurrentDocument();
    // Without a document the name is empty instead of read.
    return doc ? CommonMethods::WideToQString(doc->fileName()) : QString();
}
