#pragma once
// Per-user settings of the plug-in: block geometry, the configurable block texts,
// the window theme, panel and rack units, block alignment and cable marking.
// Every getter reads the store afresh and every setter writes at once, so any
// number of AppSettings objects can be open on the same store.
#include <QList>
#include <QSettings>
#include <QString>

enum class AppTheme : int { Light = 0, Dark = 1 };

class AppSettings {
public:
    AppSettings();
    ~AppSettings();
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    int theme() const;
    void setTheme(AppTheme theme);

    // The "...Visible" keys hold a hidden flag: true hides the text in the drawing.
    QString attribute1() const;
    void setAttribute1(const QString& value);
    bool attribute1Visible() const;
    void setAttribute1Visible(bool hidden);
    QString comm1() const;
    void setComm1(const QString& value);
    bool comm1Visible() const;
    void setComm1Visible(bool hidden);
    QString comm2() const;
    void setComm2(const QString& value);
    bool comm2Visible() const;
    void setComm2Visible(bool hidden);
    QString comm3() const;
    void setComm3(const QString& value);
    bool comm3Visible() const;
    void setComm3Visible(bool hidden);

    bool addFirstLastSpace() const;
    void setAddFirstLastSpace(bool value);
    double blockWidth() const;  // half the width of a device block
    void setBlockWidth(double value);
    double spaceHeight() const;  // pitch of the connector rows
    void setSpaceHeight(double value);

    QList<QString> Connectors() const;
    void setConnectors(const QList<QString>& connectors);
    void addConnector(const QString& type);
    void removeConnector(const QString& type);

    bool useMillimeters() const;
    void setUseMillimeters(bool value);

    QString alignType() const;
    void setAlignType(const QString& value);
    double alignDistance() const;
    void setAlignDistance(double value);

    double FeatherHeight() const;
    void setFeatherHeight(double value);
    double FeatherLegWidth() const;
    void setFeatherLegWidth(double value);
    bool TwoLinesInText() const;
    void setTwoLinesInText(bool value);

    double PatchPanelWidth() const;
    void setPatchPanelWidth(double value);
    double TerminationPanelWidth() const;
    void setTerminationPanelWidth(double value);

    // The update check: the version file and the download page (HTTPS only),
    // and, for tests, a CA file and a time limit in milliseconds (default 5000).
    QString updateUrl() const;
    void setUpdateUrl(const QString& value);
    QString downloadUrl() const;
    void setDownloadUrl(const QString& value);
    QString updateCaFile() const;
    void setUpdateCaFile(const QString& value);
    long updateTimeLimitMs() const;
    void setUpdateTimeLimitMs(long value);

    // The program's version; a constant, never stored.
    QString versionNumber() const;

private:
    mutable QSettings settings_;
};
