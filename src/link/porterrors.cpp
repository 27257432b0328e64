/*
 * Turns a failed serial-port open into the text shown to the user. Errno values, and QSerialPort
 * error codes together with their texts, are first mapped to a PortError kind. For a permission
 * failure, DeviceAccessOf looks up the device node's owner, group and mode. PortErrorDetailLines
 * then picks the lines from the kind and that access, and PortErrorMessage puts them under the
 * fixed heading, one per line. The permission advice depends on whether the node's group may both
 * read and write it.
 */
#include "porterrors.h"

#include "core/usertexts.h"

#include <QFile>
#include <QSerialPort>

#include "core/fileproblems.h"
#include <cerrno>
#include <cstring>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

namespace {

// Named in the advice only when the node could not be looked at, so its real group is unknown.
const QString kUsualGroup = QStringLiteral("dialout");

// "COM3 (/dev/ttyS2)" when the name is not the device itself.
QString DeviceLabel(const PortError &error)
{
    // An empty device means the name resolved to nothing, so the typed name is all there is to
    // show; a name equal to its device is not repeated in brackets.
    if (error.device.isEmpty()) return error.name;
    if (error.name.isEmpty() || error.name == error.device) return error.device;
    return QStringLiteral("%1 (%2)").arg(error.name, error.device);
}

// The package's udev rule hands the meter's bridge to whoever sits at the computer when it is
// plugged in; a remote session gets no such access, so the group stays the way there.
QStringList GroupFix(const QString &group)
{
    // Three lines: the last one finishes the remote-session step.
    return {QStringLiteral("At the computer: with the vantrel package installed, unplug the meter "
                           "and plug it in again; that gives the person at the computer access."),
            QStringLiteral("In a remote session: add your user to that group with: "
                           "sudo usermod -aG %1 $USER")
                .arg(group),
            QStringLiteral("then log out and log in again.")};
}

QStringList PermissionLines(const QString &label, const DeviceAccess &access)
{
    const QString askAdmin = QStringLiteral("Ask the administrator for access to the device.");
    // Without stat data the advice still names the usual group and offers both ways of getting
    // access.
    if (!access.known) {
        return QStringList{QStringLiteral("%1: permission denied. Serial devices usually "
                                          "belong to group \"%2\".")
                               .arg(label, kUsualGroup)} +
               GroupFix(kUsualGroup);
    }
    // Octal 0060 is the group read and write bits; both are needed because the port is opened
    // read-write. Mode 0660 gives 0060 and passes, while 0640 gives 0040 and fails.
    const bool groupMayUse = (access.mode & 0060) == 0060;
    // Joining the group is advised only for a named, non-root group; a group of "root" falls to
    // asking the administrator.
    if (groupMayUse && !access.group.isEmpty() && access.group != QLatin1String("root")) {
        return QStringList{QStringLiteral("%1: permission denied (the device belongs to group "
                                          "\"%2\").")
                               .arg(label, access.group)} +
               GroupFix(access.group);
    }
    // The group may use the node but is empty or root, so joining it is not suggested.
    if (groupMayUse) {
        return {QStringLiteral("%1: permission denied (the device belongs to group \"%2\").")
                    .arg(label, access.group),
                askAdmin};
    }
    // The group lacks read or write access, so only the owner is left; the owner may be a bare uid
    // when it has no passwd entry.
    return {QStringLiteral("%1: permission denied (only user \"%2\" may open it).")
                .arg(label, access.owner),
            askAdmin};
}

} // namespace

// 0 maps to None. EWOULDBLOCK is what a non-blocking flock returns when another holder has the
// lock, hence Busy. EROFS counts as a permission problem. Any unlisted errno gives Other.
PortError::Kind PortErrorKindFromErrno(int error)
{
    switch (error) {
    case 0:
        return PortError::Kind::None;
    case ENOENT:
    case ENODEV:
    case ENXIO:
        return PortError::Kind::NotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return PortError::Kind::PermissionDenied;
    case EBUSY:
    case EWOULDBLOCK:
        return PortError::Kind::Busy;
    case ENOTTY:
        return PortError::Kind::NotASerialDevice;
    default:
        return PortError::Kind::Other;
    }
}

// The ENOTTY text is checked before the switch, so it wins whatever code QSerialPort reported.
PortError::Kind PortErrorKindFromSerialPort(int serialPortError, const QString &errorText)
{
    // Settings refused by something that is no terminal (/dev/null, a disk).
    if (errorText == ErrnoText(ENOTTY)) return PortError::Kind::NotASerialDevice;
    switch (QSerialPort::SerialPortError(serialPortError)) {
    case QSerialPort::NoError:
        return PortError::Kind::None;
    case QSerialPort::DeviceNotFoundError:
        return PortError::Kind::NotFound;
    case QSerialPort::PermissionError:
        // The system's own texts come in the user's language; compare against them. Qt's
        // own texts are English (no translation is loaded).
        if (errorText == ErrnoText(EBUSY) || errorText == ErrnoText(EWOULDBLOCK) ||
            errorText.contains(QLatin1String("locking the device")))
            return PortError::Kind::Busy;
        // No folder for the lock file: adding the user to the device's group would not help.
        if (errorText.contains(QLatin1String("lock file"))) return PortError::Kind::Other;
        // Neither busy nor a lock-file problem: the node itself refused the user.
        return PortError::Kind::PermissionDenied;
    case QSerialPort::OpenError:
        // QSerialPort reports OpenError when the same object is already open.
        return PortError::Kind::AlreadyOpen;
    default:
        return PortError::Kind::Other;
    }
}

// known stays false for an empty path or a failed stat. Masking with 07777 keeps the permission
// and setuid/setgid/sticky bits and drops the file type. A uid or gid without a database entry is
// given as its number.
DeviceAccess DeviceAccessOf(const QString &device)
{
    DeviceAccess access;
    struct stat st
    {
    };
    if (device.isEmpty() || ::stat(QFile::encodeName(device).constData(), &st) != 0) return access;
    access.known = true;
    access.mode = st.st_mode & 07777;
    if (const passwd *pw = ::getpwuid(st.st_uid))
        access.owner = QString::fromLocal8Bit(pw->pw_name);
    else
        access.owner = QString::number(st.st_uid);
    if (const group *gr = ::getgrgid(st.st_gid))
        access.group = QString::fromLocal8Bit(gr->gr_name);
    else
        access.group = QString::number(st.st_gid);
    return access;
}

// The kind alone chooses the lines; access is read only for PermissionDenied. None gives no lines,
// and Other falls through to the generic text below the switch.
QStringList PortErrorDetailLines(const PortError &error, const DeviceAccess &access)
{
    const QString label = DeviceLabel(error);
    switch (error.kind) {
    case PortError::Kind::None:
        return {};
    case PortError::Kind::InvalidName:
        // A name made only of blanks counts as no choice at all, not as a bad name.
        if (error.name.trimmed().isEmpty()) return {QStringLiteral("No port was chosen.")};
        return {QStringLiteral("\"%1\" is not a valid port name.").arg(error.name)};
    case PortError::Kind::NotFound:
        return {QStringLiteral("%1: no such device.").arg(label),
                QStringLiteral("Check that the meter is plugged in, or choose another port.")};
    case PortError::Kind::NotASerialDevice:
        return {QStringLiteral("%1: not a serial port.").arg(label)};
    case PortError::Kind::PermissionDenied:
        return PermissionLines(label, access);
    case PortError::Kind::Busy:
        return {QStringLiteral("%1: the port is in use by another program.").arg(label),
                QStringLiteral("Close that program, or choose another port.")};
    case PortError::Kind::AlreadyOpen:
        if (error.detail.isEmpty())
            return {QStringLiteral("%1: a port is already open.").arg(label)};
        return {QStringLiteral("%1: a port is already open (%2).").arg(label, error.detail)};
    case PortError::Kind::Other:
        break;
    }
    // Other without the system's text; with it, e.g. "/dev/ttyS0: Input/output error." from label
    // and detail.
    if (error.detail.isEmpty())
        return {QStringLiteral("%1: the port cannot be opened.").arg(label)};
    return {QStringLiteral("%1: %2.").arg(label, error.detail)};
}

// The device is stat-ed only for a permission failure; other kinds get an empty DeviceAccess,
// which their lines never read.
QString PortErrorMessage(const PortError &error)
{
    const DeviceAccess access = error.kind == PortError::Kind::PermissionDenied
                                    ? DeviceAccessOf(error.device)
                                    : DeviceAccess{};
    // The heading comes first. NotFound on "/dev/ttyUSB0" gives three lines: the heading,
    // "/dev/ttyUSB0: no such device." and the plug-in hint.
    return (QStringList{UserText::kPortError} + PortErrorDetailLines(error, access))
        .join(QLatin1Char('\n'));
}
