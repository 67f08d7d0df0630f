#pragma once

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QStringList>

class SingleApplicationPrivate;

// The application object that admits one running instance per program identity. A launch
// that finds a running primary connects to it, announces itself and ends the process with
// exit status 0 inside the constructor (unless secondary instances are allowed).
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    enum Mode {
        PerUser = 1,
        NotifySecondary = 4,
        IgnoreAppVersion = 8,
        IgnoreAppPath = 16,
    };
    Q_DECLARE_FLAGS(InstanceOptions, Mode)

    SingleApplication(int &argc, char **argv, bool allowSecondary = false,
                      InstanceOptions options = PerUser, int timeout = 1000,
                      const QString &userData = QString());
    ~SingleApplication() override;

    bool isPrimaryInstance() const;
    bool isSecondaryInstance() const;
    quint32 instanceNumber() const;
    qint64 primaryProcessId() const;
    QString primaryUserName() const;
    static QString currentUserName();
    bool sendToPrimary(const QByteArray &message, int timeout = 100);
    QStringList userDataList() const;

    static void pauseRandomly();

signals:
    void instanceStarted();
    void receivedMessage(uint instanceId, QByteArray message);

private:
    SingleApplicationPrivate *d;
    friend class SingleApplicationPrivate;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SingleApplication::InstanceOptions)
