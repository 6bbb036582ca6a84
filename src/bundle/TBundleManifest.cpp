/*
 * Turns a TBundleManifest into indented JSON and back, and makes the checksum line stored beside
 * it. Writing maps each field to a fixed key and writes an empty archived name as null. Reading
 * refuses text that is no JSON object, names another format, or lacks a format version or has a
 * newer one. It also refuses any archived name that ArchiveNameProblem rejects. Any other field
 * that is missing or of the wrong JSON type reads as zero, false or empty.
 */
#include "TBundleManifest.h"

#include "DelphiFormat.h"
#include "FileUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// FromJson compares "format" with this exact text, so any change to it makes bundles already
// written unreadable.
const QString kFormatName = QStringLiteral("KAVELO dossier bundle");

QJsonObject IdentityJson(const TProgramIdentity& aIdentity)
{
    return {{"name", aIdentity.Name}, {"version", aIdentity.Version}, {"sha256", aIdentity.Sha256}};
}

// A missing value or one that is not an object gives an identity with three empty fields.
TProgramIdentity IdentityOf(const QJsonValue& aValue)
{
    const QJsonObject o = aValue.toObject();
    return {o.value("name").toString(), o.value("version").toString(), o.value("sha256").toString()};
}

QJsonValue NameOrNull(const QString& aName)
{
    // An empty name becomes JSON null; on reading, toString turns null back into an empty string,
    // so an absent name stays empty across the round trip.
    return aName.isEmpty() ? QJsonValue() : QJsonValue(aName);
}

QJsonObject RunJson(const TBundleRun& aRun)
{
    QJsonArray files;
    for (const TBundleFileRead& f : aRun.FilesRead)
        files.append(QJsonObject{{"path", f.Path}, {"archive", NameOrNull(f.Archive)}, {"size", f.Size}, {"sha256", f.Sha256}});
    return {{"id", aRun.ID},
            {"caption", aRun.Caption},
            {"status", aRun.Status},
            {"incomplete", aRun.Incomplete},
            {"run_folder", aRun.RunFolder},
            {"input", NameOrNull(aRun.Input)},
            {"summary", NameOrNull(aRun.Summary)},
            {"report", NameOrNull(aRun.Report)},
            {"substance", QJsonObject{{"guid", aRun.SubstanceGUID}, {"code", aRun.SubstanceCode}, {"checksum", aRun.SubstanceChecksum}}},
            {"files_read", files}};
}

TBundleRun RunOf(const QJsonObject& aObject)
{
    TBundleRun run;
    // Each field falls back to 0, false or empty when its key is missing or of another type, so
    // nothing in a run is refused at this step.
    run.ID = aObject.value("id").toInt();
    run.Caption = aObject.value("caption").toString();
    run.Status = aObject.value("status").toString();
    run.Incomplete = aObject.value("incomplete").toBool();
    run.RunFolder = aObject.value("run_folder").toString();
    run.Input = aObject.value("input").toString();
    run.Summary = aObject.value("summary").toString();
    run.Report = aObject.value("report").toString();
    const QJsonObject substance = aObject.value("substance").toObject();
    run.SubstanceGUID = substance.value("guid").toString();
    run.SubstanceCode = substance.value("code").toString();
    run.SubstanceChecksum = substance.value("checksum").toString();
    for (const QJsonValue& v : aObject.value("files_read").toArray()) {
        const QJsonObject f = v.toObject();
        // A file read whose size is missing reads as 0.
        run.FilesRead.append({f.value("path").toString(), f.value("archive").toString(), f.value("size").toInteger(), f.value("sha256").toString()});
    }
    return run;
}

}  // namespace

QByteArray TBundleManifest::ToJson() const
{
    QJsonArray runs, files, leftOut;
    for (const TBundleRun& run : Runs) runs.append(RunJson(run));
    for (const TArchivedFile& f : Files) files.append(QJsonObject{{"name", f.Name}, {"size", f.Size}, {"sha256", f.Sha256}});
    for (const TBundleLeftOut& l : LeftOut) leftOut.append(QJsonObject{{"what", l.What}, {"why", l.Why}});
    const QJsonObject root{{"format", kFormatName},
                           {"format_version", FormatVersion},
                           {"created", Created},
                           {"kavelo_version", KaveloVersion},
                           {"os", OperatingSystem},
                           {"model", IdentityJson(Model)},
                           {"substance_plugin", IdentityJson(SubstancePlugin)},
                           {"project", QJsonObject{{"id", ProjectID}, {"caption", ProjectCaption}}},
                           {"database", NameOrNull(Database)},
                           {"runs", runs},
                           {"files", files},
                           {"left_out", leftOut}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

TBundleManifest TBundleManifest::FromJson(const QByteArray& aJson)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(aJson, &error);
    // A root that parses but is not an object, an array for instance, is refused as well; offset
    // is the byte where parsing stopped.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        throw EBundleUnreadable(Format("%s is not a manifest: %s at byte %d", {kManifestName, error.errorString(), error.offset}));
    const QJsonObject root = doc.object();
    if (root.value("format").toString() != kFormatName)
        throw EBundleUnreadable(Format("%s is not the manifest of a dossier bundle", {kManifestName}));
    TBundleManifest m;
    // toInt(0) makes a missing or non-numeric version 0, which the next line refuses.
    m.FormatVersion = root.value("format_version").toInt(0);
    if (m.FormatVersion < 1) throw EBundleUnreadable(Format("%s has no format version", {kManifestName}));
    // Example: with kBundleFormatVersion 1, a manifest of version 2 is refused, and the message
    // asks for a newer program.
    if (m.FormatVersion > kBundleFormatVersion)
        throw EBundleUnreadable(Format("The bundle is of format version %d; this KAVELO reads versions up to %d: check it with a newer KAVELO",
                                       {m.FormatVersion, kBundleFormatVersion}));
    m.Created = root.value("created").toString();
    m.KaveloVersion = root.value("kavelo_version").toString();
    m.OperatingSystem = root.value("os").toString();
    m.Model = IdentityOf(root.value("model"));
    m.SubstancePlugin = IdentityOf(root.value("substance_plugin"));
    m.ProjectID = root.value("project").toObject().value("id").toInt();
    m.ProjectCaption = root.value("project").toObject().value("caption").toString();
    m.Database = root.value("database").toString();
    for (const QJsonValue& v : root.value("runs").toArray()) m.Runs.append(RunOf(v.toObject()));
    // what a new calculation reads is named by the manifest: never a path out of the bundle's folder
    const auto checkName = [](const QString& aName) {
        // An empty name stands for no file and passes; any other name must satisfy
        // ArchiveNameProblem.
        const QString problem = aName.isEmpty() ? QString() : ArchiveNameProblem(aName);
        if (!problem.isEmpty()) throw EBundleUnreadable(Format("%s names a file \"%s\" with %s", {kManifestName, aName, problem}));
    };
    for (const TBundleRun& run : m.Runs) {
        for (const QString& name : {run.Input, run.Summary, run.Report}) checkName(name);
        for (const TBundleFileRead& f : run.FilesRead) checkName(f.Archive);
    }
    // The database name is held to the same rule, empty included.
    checkName(m.Database);
    for (const QJsonValue& v : root.value("files").toArray()) {
        const QJsonObject f = v.toObject();
        // A missing size reads as -1, which no entry's declared size can equal, so Check reports
        // such a file as changed.
        const TArchivedFile file{f.value("name").toString(), f.value("size").toInteger(-1), f.value("sha256").toString()};
        // Each listed file name goes to ArchiveNameProblem with no exception for an empty one.
        const QString problem = ArchiveNameProblem(file.Name);
        if (!problem.isEmpty()) throw EBundleUnreadable(Format("%s names a file \"%s\" with %s", {kManifestName, file.Name, problem}));
        m.Files.append(file);
    }
    for (const QJsonValue& v : root.value("left_out").toArray())
        m.LeftOut.append({v.toObject().value("what").toString(), v.toObject().value("why").toString()});
    return m;
}

QByteArray TBundleManifest::ChecksumLine(const QByteArray& aManifest)
{
    // The digest Sha256Of gives, two spaces, the manifest's name and a newline: the line layout of
    // sha256sum. Check compares it with the stored checksum byte for byte.
    return Sha256Of(aManifest).toLatin1() + "  " + kManifestName.toLatin1() + "\n";
}
