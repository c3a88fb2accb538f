#include "PluginModule.h"

#include <QFile>

#include <dlfcn.h>

namespace dolvihost {

PluginModule::~PluginModule()
{
    // The module stays mapped until the process ends: Qt may still hold what it
    // registered (meta-types, resources, deferred deletions of its widgets), and
    // unmapping code that Qt calls later would crash the host at exit.
}

bool PluginModule::load(const QString& path, QString& error)
{
    path_ = path;
    dlerror();
    handle_ = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error = QStringLiteral("cannot load the module %1: %2").arg(path, QString::fromLocal8Bit(why ? why : "unknown error"));
        return false;
    }
    entry_ = reinterpret_cast<EntryPoint>(dlsym(handle_, "acrxEntryPoint"));
    if (!entry_) {
        error = QStringLiteral("the module %1 has no acrxEntryPoint").arg(path);
        return false;
    }
    return true;
}

bool PluginModule::init(QString& error)
{
    if (!entry_) {
        error = QStringLiteral("no module loaded");
        return false;
    }
    // The module's handle serves as its application id, as the host passes one.
    if (entry_(AcRx::kInitAppMsg, handle_) != AcRx::kRetOK) {
        error = QStringLiteral("the module %1 refused the initialisation message").arg(path_);
        return false;
    }
    initialised_ = true;
    return true;
}

bool PluginModule::unload(QString& error)
{
    if (!initialised_) return true;
    // A module that refuses stays loaded, as in the host: its commands and
    // windows are still there, and a later unload message reaches it again.
    if (entry_(AcRx::kUnloadAppMsg, handle_) != AcRx::kRetOK) {
        error = QStringLiteral("the module %1 refused the unload message").arg(path_);
        return false;
    }
    initialised_ = false;
    return true;
}

}  // namespace dolvihost
