#pragma once
// A plug-in module loaded with dlopen, driven through its acrxEntryPoint.
#include <hostsdk/rx.h>

#include <QString>

namespace dolvihost {

class PluginModule {
public:
    PluginModule() = default;
    ~PluginModule();
    PluginModule(const PluginModule&) = delete;
    PluginModule& operator=(const PluginModule&) = delete;

    // Loads the module and finds its entry point; false with an error text.
    bool load(const QString& path, QString& error);
    // Sends the initialisation message; false with an error text when refused.
    bool init(QString& error);
    // Sends the unload message (once, and only after a successful init).
    bool unload(QString& error);
    const QString& path() const { return path_; }

private:
    using EntryPoint = AcRx::AppRetCode (*)(AcRx::AppMsgCode, void*);
    void* handle_ = nullptr;
    EntryPoint entry_ = nullptr;
    bool initialised_ = false;
    QString path_;
};

}  // namespace dolvihost
