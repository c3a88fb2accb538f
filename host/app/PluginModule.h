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
    // Sends the unload message (only after a successful init, and not again once
    // accepted); false with an error text when the module refuses it, and the
    // module then stays initialised.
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
