#include "GUI/autocad_get/AutoCAD_Get.h"

#include "Classes/Attributes/CommonMethods.h"
#include "hostsdk.h"

AcApDocument* AutoCAD_Get::CurrentDocument()
{
    return acDocManager ? acDocManager->curDocument() : nullptr;
}

QString AutoCAD_Get::CurrentDrawingFile()
{
    AcApDocument* doc = CurrentDocument();
    return doc ? CommonMethods::WideToQString(doc->fileName()) : QString();
}
