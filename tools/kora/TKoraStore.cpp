/*
 * Holds substances and the parent-to-metabolite links between them, loaded from and saved to a
 * JSON file. Every change goes through Check and then Replace, which writes the file and restores
 * the previous lists if writing fails, so memory matches the file. Import reads a delimited text
 * file with ReadTable, applies each row to a copy of the list with ApplyRow and commits the copy
 * with Replace, so a failing row leaves the store untouched. Queries build key=value lists with
 * completeness flags and a checksum that also covers every metabolite reached through the links.
 * Every failure sets FError through Fail.
 */
#include "TKoraStore.h"

#include "AnsiText.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUuid>

namespace {
bool SameGUID(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool IsNumber(const QString& aText)
{
    bool ok = false;
    aText.trimmed().toDouble(&ok);
    return ok;
}

// Appends _1, _2 and so on until the code is free, ignoring case: with "ABC" and "abc_1" taken,
// "ABC" becomes "ABC_2".
QString UniqueCodeIn(const QList<TKoraSubstance>& aSubstances, const QString& aCode)
{
    auto used = [&](const QString& c) {
        for (const TKoraSubstance& s : aSubstances)
            if (s.Code.compare(c, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    if (!used(aCode)) return aCode;
    for (int i = 1;; ++i) {
        const QString candidate = aCode + QLatin1Char('_') + QString::number(i);
        if (!used(candidate)) return candidate;
    }
}

QString Word(bool aValue)
{
    return aValue ? TKoraStore::TrueWord : TKoraStore::FalseWord;
}
}  // namespace

const QStringList& TKoraStore::RequiredAttributes()
{
    static const QStringList names = {
        "MolMass",      "PreVapRef",    "TemRefVap",    "MolEntVap", "SlbWatRef",    "TemRefSlb",    "MolEntSlb",
        "CofDifWatRef", "KomSed",       "ConLiqRefSed", "ExpFreSed", "KomSus",       "ConLiqRefSus", "ExpFreSus",
        "KsorMph",      "DT50WatRef",   "TemRefTraWat", "MolEntTraWat", "DT50SedRef", "TemRefTraSed", "MolEntTraSed"};
    return names;
}

const QStringList& TKoraStore::OptionalAttributes()
{
    // Soil transformation, reported for parents only.
    static const QStringList names = {"DT50Ref", "TemRefTra"};
    return names;
}

// Returns false so callers can write return Fail(...); the message stays until the next failure.
bool TKoraStore::Fail(const QString& aMessage)
{
    FError = aMessage;
    return false;
}

const TKoraSubstance* TKoraStore::Find(const QString& aGUID) const
{
    for (const TKoraSubstance& s : FSubstances)
        if (SameGUID(s.GUID, aGUID)) return &s;
    return nullptr;
}

const TKoraSubstance* TKoraStore::FindByCode(const QString& aCode) const
{
    for (const TKoraSubstance& s : FSubstances)
        if (s.Code.compare(aCode, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

bool TKoraStore::Load(const QString& aFileName)
{
    // The file name is kept even when loading fails, so a later Save writes to it. A file that
    // does not exist gives an empty store and counts as success.
    FFileName = aFileName;
    FSubstances.clear();
    FLinks.clear();
    QFile file(aFileName);
    if (!file.exists()) return true;
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("The substance store \"%1\" cannot be read: %2").arg(aFileName, file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (doc.isNull() || !doc.isObject())
        return Fail(QStringLiteral("The substance store \"%1\" cannot be read: %2 at offset %3")
                        .arg(aFileName, parseError.errorString())
                        .arg(parseError.offset));
    QList<TKoraSubstance> substances;
    QList<TKoraLink> links;
    // Absent or mistyped JSON fields become empty texts, false or 0 here; Check below rejects the
    // ones that matter, such as an empty GUID or compartment 0.
    for (const QJsonValue& v : doc.object().value("Substances").toArray()) {
        const QJsonObject o = v.toObject();
        TKoraSubstance s;
        s.GUID = o.value("GUID").toString();
        s.Code = o.value("Code").toString();
        s.Locked = o.value("Locked").toBool();
        const QJsonObject props = o.value("Properties").toObject();
        for (auto it = props.begin(); it != props.end(); ++it) s.Properties.insert(it.key(), it.value().toString());
        substances << s;
    }
    for (const QJsonValue& v : doc.object().value("Metabolites").toArray()) {
        const QJsonObject o = v.toObject();
        links << TKoraLink{o.value("Parent").toString(), o.value("Metabolite").toString(), o.value("Compartment").toInt(),
                           o.value("FraPrtDau").toString()};
    }
    // Nothing is taken over unless all data passes Check, so a failed load leaves the store empty,
    // as cleared above.
    if (!Check(substances, links))
        return Fail(QStringLiteral("The substance store \"%1\" cannot be read: %2").arg(aFileName, FError));
    FSubstances = substances;
    FLinks = links;
    return true;
}

bool TKoraStore::Save()
{
    QJsonArray substances;
    for (const TKoraSubstance& s : FSubstances) {
        QJsonObject props;
        for (auto it = s.Properties.begin(); it != s.Properties.end(); ++it) props.insert(it.key(), it.value());
        QJsonObject o{{"GUID", s.GUID}, {"Code", s.Code}, {"Properties", props}};
        // Locked is written only when true; Load reads an absent field as false.
        if (s.Locked) o.insert("Locked", true);
        substances.append(o);
    }
    QJsonArray links;
    for (const TKoraLink& l : FLinks)
        links.append(QJsonObject{
            {"Parent", l.ParentGUID}, {"Metabolite", l.MetaboliteGUID}, {"Compartment", l.Compartment}, {"FraPrtDau", l.FraPrtDau}});
    const QByteArray bytes = QJsonDocument(QJsonObject{{"Substances", substances}, {"Metabolites", links}}).toJson();
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file as it was.
    QSaveFile file(FFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return Fail(QStringLiteral("The substance store \"%1\" cannot be written: %2").arg(FFileName, file.errorString()));
    return true;
}

bool TKoraStore::Check(const QList<TKoraSubstance>& aSubstances, const QList<TKoraLink>& aLinks)
{
    // A GUID or code holding ";" or "=" is refused, since InfoList and the checksum text both
    // build key=value lines from them.
    auto badText = [](const QString& t) { return t.contains(QLatin1Char(';')) || t.contains(QLatin1Char('=')); };
    for (qsizetype i = 0; i < aSubstances.size(); ++i) {
        const TKoraSubstance& s = aSubstances[i];
        if (s.GUID.trimmed().isEmpty() || badText(s.GUID)) return Fail(QStringLiteral("substance %1 has no valid GUID").arg(i + 1));
        if (s.Code.trimmed().isEmpty() || badText(s.Code))
            return Fail(QStringLiteral("substance %1 has no valid code (a code may not hold \";\" or \"=\")").arg(s.GUID));
        // Each substance is compared with the earlier ones only, so every pair is checked once and
        // duplicates of GUID or code, ignoring case, are found.
        for (qsizetype j = 0; j < i; ++j) {
            if (SameGUID(aSubstances[j].GUID, s.GUID)) return Fail(QStringLiteral("GUID %1 is used twice").arg(s.GUID));
            if (aSubstances[j].Code.compare(s.Code, Qt::CaseInsensitive) == 0)
                return Fail(QStringLiteral("substance code %1 is used twice").arg(s.Code));
        }
        // Property values need not be numbers here; only unknown names and ";" are refused, while
        // MissingAttributes judges the numbers.
        for (auto it = s.Properties.begin(); it != s.Properties.end(); ++it) {
            if (!RequiredAttributes().contains(it.key()) && !OptionalAttributes().contains(it.key()))
                return Fail(QStringLiteral("substance %1 has the unknown attribute \"%2\"").arg(s.Code, it.key()));
            if (it.value().contains(QLatin1Char(';')))
                return Fail(QStringLiteral("attribute %1 of substance %2 may not hold \";\"").arg(it.key(), s.Code));
        }
    }
    auto exists = [&](const QString& g) {
        for (const TKoraSubstance& s : aSubstances)
            if (SameGUID(s.GUID, g)) return true;
        return false;
    };
    for (qsizetype i = 0; i < aLinks.size(); ++i) {
        const TKoraLink& l = aLinks[i];
        if (!exists(l.ParentGUID)) return Fail(QStringLiteral("metabolite link %1 names the unknown parent %2").arg(i + 1).arg(l.ParentGUID));
        if (!exists(l.MetaboliteGUID))
            return Fail(QStringLiteral("metabolite link %1 names the unknown metabolite %2").arg(i + 1).arg(l.MetaboliteGUID));
        if (SameGUID(l.ParentGUID, l.MetaboliteGUID)) return Fail(QStringLiteral("metabolite link %1 links a substance to itself").arg(i + 1));
        // Compartment must be 1, 2 or 3, and FraPrtDau must parse as a fraction: "0.25" passes,
        // "1.5" and "0,25" fail.
        if (l.Compartment < 1 || l.Compartment > 3)
            return Fail(QStringLiteral("metabolite link %1 has compartment %2, not 1, 2 or 3").arg(i + 1).arg(l.Compartment));
        bool ok = false;
        const double f = l.FraPrtDau.toDouble(&ok);
        if (!ok || f < 0 || f > 1) return Fail(QStringLiteral("metabolite link %1 has FraPrtDau \"%2\", not a number in [0 .. 1]").arg(i + 1).arg(l.FraPrtDau));
        // A link repeats another only when parent, metabolite and compartment all match, so the
        // same pair may appear once per compartment. Chains that lead back to a parent are not
        // refused; the recursive walks below guard against them with a visited list.
        for (qsizetype j = 0; j < i; ++j)
            if (SameGUID(aLinks[j].ParentGUID, l.ParentGUID) && SameGUID(aLinks[j].MetaboliteGUID, l.MetaboliteGUID) &&
                aLinks[j].Compartment == l.Compartment)
                return Fail(QStringLiteral("metabolite link %1 repeats link %2").arg(i + 1).arg(j + 1));
    }
    return true;
}

bool TKoraStore::Replace(const QList<TKoraSubstance>& aSubstances, const QList<TKoraLink>& aLinks)
{
    // Validation comes first, so invalid data changes neither memory nor file.
    if (!Check(aSubstances, aLinks)) return false;
    const QList<TKoraSubstance> oldSubstances = FSubstances;
    const QList<TKoraLink> oldLinks = FLinks;
    FSubstances = aSubstances;
    FLinks = aLinks;
    if (Save()) return true;
    // Save failed, so the previous lists are restored and the store again matches the file on
    // disk.
    FSubstances = oldSubstances;
    FLinks = oldLinks;
    return false;
}

// Returns an empty list for an unknown GUID. A required attribute counts as missing when it is
// absent or its text is not a number.
QStringList TKoraStore::MissingAttributes(const QString& aGUID) const
{
    QStringList missing;
    if (const TKoraSubstance* s = Find(aGUID))
        for (const QString& name : RequiredAttributes())
            if (!IsNumber(s->Properties.value(name))) missing << name;
    return missing;
}

// Walks the links depth first from aGUID. aVisited holds upper-cased GUIDs, so a metabolite
// reached by two paths, or a link leading back, is examined once and the walk ends. It stops at
// the first metabolite with a missing attribute.
bool TKoraStore::MetabolitesIncomplete(const QString& aGUID, QStringList& aVisited) const
{
    for (const TKoraLink& l : FLinks) {
        if (!SameGUID(l.ParentGUID, aGUID) || aVisited.contains(l.MetaboliteGUID.toUpper())) continue;
        aVisited << l.MetaboliteGUID.toUpper();
        if (!MissingAttributes(l.MetaboliteGUID).isEmpty() || MetabolitesIncomplete(l.MetaboliteGUID, aVisited)) return true;
    }
    return false;
}

bool TKoraStore::MetabolitesIncomplete(const QString& aGUID) const
{
    // The start substance is seeded as visited, so a link back to it does not count its own
    // attributes.
    QStringList visited{aGUID.toUpper()};
    return MetabolitesIncomplete(aGUID, visited);
}

// Appends the substance's code, one key=value line per property, then for each of its links a
// "link compartment GUID fraction" line followed by the text of that metabolite. Visited GUIDs are
// upper-cased, so each substance's text appears once even when several links reach it.
void TKoraStore::ChecksumText(const QString& aGUID, QStringList& aVisited, QByteArray& aText) const
{
    const TKoraSubstance* s = Find(aGUID);
    if (!s || aVisited.contains(aGUID.toUpper())) return;
    aVisited << aGUID.toUpper();
    aText += ToAnsi(s->Code) + '\n';
    for (auto it = s->Properties.begin(); it != s->Properties.end(); ++it) aText += ToAnsi(it.key() + '=' + it.value()) + '\n';
    for (const TKoraLink& l : FLinks) {
        if (!SameGUID(l.ParentGUID, aGUID)) continue;
        aText += ToAnsi(QStringLiteral("link %1 %2 %3\n").arg(l.Compartment).arg(l.MetaboliteGUID.toUpper(), l.FraPrtDau));
        ChecksumText(l.MetaboliteGUID, aVisited, aText);
    }
}

QString TKoraStore::Checksum(const QString& aGUID) const
{
    if (!Find(aGUID)) return QString();
    // Covers the metabolites too: a changed metabolite changes every run of the parent.
    QStringList visited;
    QByteArray text;
    ChecksumText(aGUID, visited, text);
    // The SHA-1 hex digest of 40 characters is cut to its first 16, upper-cased; an unknown GUID
    // gives an empty text.
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha1).toHex().left(16).toUpper());
}

QStringList TKoraStore::InfoList(const QString& aGUID, bool aOnlyRequired) const
{
    const TKoraSubstance* s = Find(aGUID);
    if (!s) return {};
    QStringList info{"SubstanceGUID=" + s->GUID, "SubstanceCode=" + s->Code};
    // Every required attribute is listed, even when absent: a missing MolMass shows as "MolMass=".
    // Optional ones appear only when present and when aOnlyRequired is false.
    for (const QString& name : RequiredAttributes()) info << name + '=' + s->Properties.value(name);
    if (!aOnlyRequired)
        for (const QString& name : OptionalAttributes())
            if (s->Properties.contains(name)) info << name + '=' + s->Properties.value(name);
    // The three trailing entries are derived: own missing attributes, incomplete metabolites
    // anywhere below, and the checksum.
    info << IncompleteName + '=' + Word(!MissingAttributes(aGUID).isEmpty());
    info << IncompleteMetabsName + '=' + Word(MetabolitesIncomplete(aGUID));
    info << ChecksumName + '=' + Checksum(aGUID);
    return info;
}

QStringList TKoraStore::MetaboliteGUIDs(const QString& aParentGUID, int aCompartment) const
{
    QStringList guids;
    for (const TKoraLink& l : FLinks)
        if (SameGUID(l.ParentGUID, aParentGUID) && l.Compartment == aCompartment) guids << l.MetaboliteGUID;
    return guids;
}

QStringList TKoraStore::MetaboliteInfoList(const QString& aParentGUID, const QString& aMetaboliteGUID, int aCompartment,
                                           bool aOnlyRequired) const
{
    // The first link matching parent, metabolite and compartment gives the fraction; with no such
    // link the result is empty.
    for (const TKoraLink& l : FLinks)
        if (SameGUID(l.ParentGUID, aParentGUID) && SameGUID(l.MetaboliteGUID, aMetaboliteGUID) && l.Compartment == aCompartment)
            return InfoList(aMetaboliteGUID, aOnlyRequired) << "FraPrtDau=" + l.FraPrtDau;
    return {};
}

QString TKoraStore::UniqueCode(const QString& aCode) const
{
    return UniqueCodeIn(FSubstances, aCode);
}

bool TKoraStore::ReadTable(const QString& aFileName, QChar aFieldSeparator, QChar aTextQualifier, QStringList& aHeader,
                           QList<QStringList>& aRows)
{
    QFile file(aFileName);
    if (!file.open(QIODevice::ReadOnly))
        return Fail(QStringLiteral("Cannot read the import file \"%1\": %2").arg(aFileName, file.errorString()));
    // The whole file is decoded with FromAnsi and split on line feeds; a trailing carriage return
    // is cut per line, so both line endings work.
    const QStringList lines = FromAnsi(file.readAll()).split(QLatin1Char('\n'));
    aRows.clear();
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        QStringList fields;
        QString field;
        bool quoted = false;
        bool wasQuoted = false;
        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line[i];
            if (quoted) {
                // Inside quotes, a doubled qualifier stands for one: with '"' as qualifier, "a""b"
                // gives a"b.
                if (c == aTextQualifier && i + 1 < line.size() && line[i + 1] == aTextQualifier) {
                    field += c;
                    ++i;
                } else if (c == aTextQualifier) {
                    quoted = false;
                } else {
                    field += c;
                }
            } else if (c == aFieldSeparator) {
                // Quoted fields keep their spaces; unquoted ones are trimmed at both ends.
                fields << (wasQuoted ? field : field.trimmed());
                field.clear();
                wasQuoted = false;
            } else if (c == aTextQualifier && !aTextQualifier.isNull() && field.trimmed().isEmpty()) {
                quoted = wasQuoted = true;
                field.clear();
            } else {
                field += c;
            }
        }
        // Quoting cannot run past the end of a line, so a field cannot hold a line break.
        if (quoted) return Fail(QStringLiteral("Import file \"%1\": unclosed text qualifier in line %2").arg(aFileName).arg(aRows.size() + 2));
        fields << (wasQuoted ? field : field.trimmed());
        // A blank line splits into one empty field and is skipped.
        if (fields.size() == 1 && fields[0].isEmpty()) continue;
        aRows << fields;
    }
    if (aRows.isEmpty()) return Fail(QStringLiteral("Import file \"%1\" holds no header line").arg(aFileName));
    // The first non-blank line becomes the header and is removed from the rows.
    aHeader = aRows.takeFirst();
    return true;
}

int TKoraStore::ApplyRow(QList<TKoraSubstance>& aSubstances, const QStringList& aHeader, const QStringList& aRow, int aLineNo,
                         QChar aDecimalSeparator, bool aLock, bool aEnsureUnique, const QStringList& aSkipColumns)
{
    // Every row needs exactly as many fields as the header, so a short or long row fails instead
    // of being padded.
    if (aRow.size() != aHeader.size()) {
        Fail(QStringLiteral("line %1 has %2 fields, the header %3").arg(aLineNo).arg(aRow.size()).arg(aHeader.size()));
        return -1;
    }
    const QString code = aRow[aHeader.indexOf("SubstanceCode")];
    const qsizetype guidColumn = aHeader.indexOf("SubstanceGUID");
    int index = -1;
    // The row joins an existing substance by code, ignoring case; a locked match is refused unless
    // a new copy is made.
    for (qsizetype i = 0; i < aSubstances.size(); ++i)
        if (aSubstances[i].Code.compare(code, Qt::CaseInsensitive) == 0) index = int(i);
    // A new substance is made when the code is unknown or when aEnsureUnique asks for one each
    // row; its code is then made unique, so importing "ABC" again gives "ABC_1". Without a GUID in
    // the row, a fresh braced, upper-case UUID is used.
    if (index < 0 || aEnsureUnique) {
        TKoraSubstance s;
        s.Code = UniqueCodeIn(aSubstances, code);
        s.GUID = guidColumn >= 0 && !aRow[guidColumn].isEmpty() ? aRow[guidColumn]
                                                                 : QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
        aSubstances << s;
        index = int(aSubstances.size() - 1);
    } else if (aSubstances[index].Locked) {
        Fail(QStringLiteral("line %1: substance %2 is locked").arg(aLineNo).arg(code));
        return -1;
    }
    TKoraSubstance& s = aSubstances[index];
    // aLock locks the substance after the row is applied, so later rows naming it in this import
    // are refused.
    if (aLock) s.Locked = true;
    for (qsizetype c = 0; c < aHeader.size(); ++c) {
        const QString& name = aHeader[c];
        if (name == "SubstanceCode" || name == "SubstanceGUID" || aSkipColumns.contains(name)) continue;
        QString value = aRow[c];
        // The decimal separator becomes a point before the test: with ',' the field "1,5" is
        // stored as "1.5". The error message quotes the field as read.
        if (aDecimalSeparator != QLatin1Char('.')) value.replace(aDecimalSeparator, QLatin1Char('.'));
        // An empty field removes the attribute. Column names are not checked here; an unknown one
        // fails later in Check within Replace.
        if (value.isEmpty()) {
            s.Properties.remove(name);
        } else if (!IsNumber(value)) {
            Fail(QStringLiteral("line %1: %2 \"%3\" is not a number").arg(aLineNo).arg(name, aRow[c]));
            return -1;
        } else {
            s.Properties.insert(name, value);
        }
    }
    return index;
}

bool TKoraStore::ImportSubstances(const QString& aFileName, QChar aFieldSeparator, QChar aDecimalSeparator,
                                  QChar aTextQualifier, bool aLock, bool aEnsureUnique)
{
    QStringList header;
    QList<QStringList> rows;
    if (!ReadTable(aFileName, aFieldSeparator, aTextQualifier, header, rows)) return false;
    if (!header.contains("SubstanceCode")) return Fail(QStringLiteral("Import file \"%1\" has no column SubstanceCode").arg(aFileName));
    QList<TKoraSubstance> substances = FSubstances;
    for (qsizetype r = 0; r < rows.size(); ++r)
        if (ApplyRow(substances, header, rows[r], int(r + 2), aDecimalSeparator, aLock, aEnsureUnique, {}) < 0)
            return Fail(QStringLiteral("Import file \"%1\", %2").arg(aFileName, FError));
    if (!Replace(substances, FLinks)) return Fail(QStringLiteral("Import file \"%1\": %2").arg(aFileName, FError));
    return true;
}

bool TKoraStore::ImportMetabolites(const QString& aFileName, QChar aFieldSeparator, QChar aDecimalSeparator,
                                   QChar aTextQualifier, bool aEnsureUnique)
{
    QStringList header;
    QList<QStringList> rows;
    if (!ReadTable(aFileName, aFieldSeparator, aTextQualifier, header, rows)) return false;
    for (const char* column : {"ParentCode", "Compartment", "FraPrtDau", "SubstanceCode"})
        if (!header.contains(column)) return Fail(QStringLiteral("Import file \"%1\" has no column %2").arg(aFileName, column));
    // These columns describe the link and are skipped when the row's other columns are applied as
    // attributes of the metabolite.
    const QStringList linkColumns{"ParentCode", "Compartment", "FraPrtDau"};
    QList<TKoraSubstance> substances = FSubstances;
    QList<TKoraLink> links = FLinks;
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const int lineNo = int(r + 2);
        const int index = ApplyRow(substances, header, rows[r], lineNo, aDecimalSeparator, false, aEnsureUnique, linkColumns);
        if (index < 0) return Fail(QStringLiteral("Import file \"%1\", %2").arg(aFileName, FError));
        const QString parentCode = rows[r][header.indexOf("ParentCode")];
        QString parentGUID;
        // The parent is looked up after the row is applied, so it may be a substance added by an
        // earlier line of the same file; a row naming itself as parent makes a link that Check
        // refuses.
        for (const TKoraSubstance& s : substances)
            if (s.Code.compare(parentCode, Qt::CaseInsensitive) == 0) parentGUID = s.GUID;
        if (parentGUID.isEmpty())
            return Fail(QStringLiteral("Import file \"%1\", line %2: unknown parent code %3").arg(aFileName).arg(lineNo).arg(parentCode));
        // Compartment text that is not an integer turns into 0, which Check refuses within
        // Replace.
        TKoraLink link{parentGUID, substances[index].GUID, rows[r][header.indexOf("Compartment")].toInt(),
                       rows[r][header.indexOf("FraPrtDau")].replace(aDecimalSeparator, QLatin1Char('.'))};
        bool replaced = false;
        // A link that already exists for the same parent, metabolite and compartment gets the new
        // fraction instead of a second entry.
        for (TKoraLink& l : links)
            if (SameGUID(l.ParentGUID, link.ParentGUID) && SameGUID(l.MetaboliteGUID, link.MetaboliteGUID) &&
                l.Compartment == link.Compartment) {
                l.FraPrtDau = link.FraPrtDau;
                replaced = true;
            }
        if (!replaced) links << link;
    }
    if (!Replace(substances, links)) return Fail(QStringLiteral("Import file \"%1\": %2").arg(aFileName, FError));
    return true;
}
