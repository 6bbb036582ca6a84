/*
 * Lets the user tick, for each of three measures, the settings to combine for the ticked runs:
 * buffers from the drift table for the default crop group, nozzle classes, and filter strips. Each
 * group also has a "none" box that carries a null value. Every box toggle calls Update, which
 * counts the runs the plan makes and enables OK only when that count is above zero. Plan collects
 * the ticked values per measure. RunCount applies the run-off combinations to the run-off runs and
 * the other combinations to the rest.
 */
#include "TfrmMitigationVariants.h"

#include "DelphiFormat.h"
#include "TMitigation.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Number of check boxes per grid row in a group.
constexpr int kColumns = 5;

// A group of check boxes, one per setting of the table and one "none"; answers the boxes.
QList<TfrmMitigationVariants::TSetting> SettingBoxes(QVBoxLayout* aLayout, const QString& aTitle, const QString& aName,
                                                     const QVector<double>& aSettings, const QString& aUnit, const QString& aSource)
{
    auto* group = new QGroupBox(aTitle);
    group->setObjectName(QStringLiteral("grp") + aName);
    auto* box = new QVBoxLayout(group);
    auto* grid = new QGridLayout;
    box->addLayout(grid);
    QList<TfrmMitigationVariants::TSetting> settings;
    const auto add = [&](const QString& aText, double aValue) {
        auto* box = new QCheckBox(aText, group);
        // A null value gives a name such as chkBufferNone; a setting gives its number text after
        // the measure name.
        box->setObjectName(QStringLiteral("chk%1%2").arg(aName, IsNullDouble(aValue) ? QStringLiteral("None") : TMitigationText::Number(aValue)));
        // Boxes fill the grid row by row from their index: "none" is index 0 at row 0, column 0,
        // and index 6 lands at row 1, column 1.
        grid->addWidget(box, static_cast<int>(settings.size()) / kColumns, static_cast<int>(settings.size()) % kColumns);
        settings << TfrmMitigationVariants::TSetting{box, aValue};
    };
    // The "none" box comes first, and its null double goes into the plan like any other ticked
    // setting.
    add(QObject::tr("none"), NullDouble);
    for (double s : aSettings) add(TMitigationText::Number(s) + aUnit, s);
    auto* source = new QLabel(aSource, group);
    source->setWordWrap(true);
    source->setObjectName(QStringLiteral("lbl") + aName + QStringLiteral("Source"));
    box->addWidget(source);
    aLayout->addWidget(group);
    return settings;
}

QVector<double> Ticked(const QList<TfrmMitigationVariants::TSetting>& aSettings)
{
    // Values come in the order of the boxes, with "none" included as a null double when it is
    // ticked.
    QVector<double> values;
    for (const auto& s : aSettings)
        if (s.Box->isChecked()) values << s.Value;
    return values;
}

}  // namespace

TfrmMitigationVariants::TfrmMitigationVariants(const TMitigationCatalogue& aCatalogue, int aRuns, int aRunoffRuns, QWidget* aParent)
    : QDialog(aParent), FRuns(aRuns), FRunoffRuns(aRunoffRuns)
{
    setObjectName(QStringLiteral("TfrmMitigationVariants"));
    setWindowTitle(tr("Mitigation variants"));
    // the sources' long names wrap in fewer lines
    setMinimumWidth(640);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(Format(tr("One new run per ticked run (%d) and combination: every buffer with every nozzle class and every "
                                       "filter strip. Filter strips apply to run-off runs only (%d of the ticked runs). A measure without a tick "
                                       "is left out."),
                                    {aRuns, aRunoffRuns}),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    // The default plan only supplies the crop group whose drift settings become the buffer boxes.
    const TMitigationPlan defaults;
    const TMitigationTable& drift = aCatalogue.Default(TMitigationKind::Drift);
    const TMitigationTable& nozzle = aCatalogue.Default(TMitigationKind::Nozzle);
    const TMitigationTable& strip = aCatalogue.Default(TMitigationKind::Strip);
    const auto source = [](const TMitigationTable& aTable) { return Format(tr("From %s. Source: %s"), {aTable.Title(), aTable.Source}); };
    FBuffers = SettingBoxes(layout, Format(tr(" No-spray buffer from the crop to the water (%s): "), {defaults.CropGroup}), QStringLiteral("Buffer"),
                            drift.Settings(defaults.CropGroup), QStringLiteral(" m"), source(drift));
    FNozzles = SettingBoxes(layout, tr(" Drift-reducing nozzle class: "), QStringLiteral("Nozzle"), nozzle.Settings(), QStringLiteral(" %"),
                            source(nozzle));
    FStrips = SettingBoxes(layout, tr(" Vegetated filter strip (run-off runs): "), QStringLiteral("Strip"), strip.Settings(), QStringLiteral(" m"),
                           source(strip));
    FCount = new QLabel(this);
    FCount->setObjectName(QStringLiteral("lblCount"));
    layout->addWidget(FCount);
    FCalculate = new QCheckBox(tr("Calculate the runs made"), this);
    FCalculate->setObjectName(QStringLiteral("chkCalculate"));
    layout->addWidget(FCalculate);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    FOK = buttons->button(QDialogButtonBox::Ok);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Update is connected only after all three groups exist. The call below sets the count text
    // and OK for the starting state, where no box is ticked yet.
    for (const QList<TSetting>* list : {&FBuffers, &FNozzles, &FStrips})
        for (const TSetting& s : *list) connect(s.Box, &QCheckBox::toggled, this, &TfrmMitigationVariants::Update);
    Update();
}

TMitigationPlan TfrmMitigationVariants::Plan() const
{
    TMitigationPlan plan;
    plan.Buffers = Ticked(FBuffers);
    plan.Nozzles = Ticked(FNozzles);
    plan.Strips = Ticked(FStrips);
    return plan;
}

bool TfrmMitigationVariants::CalculateRuns() const
{
    return FCalculate->isChecked();
}

int TfrmMitigationVariants::RunCount() const
{
    const TMitigationPlan plan = Plan();
    // With no box ticked in any group the count is zero, whatever the combinations would give.
    if (plan.Buffers.isEmpty() && plan.Nozzles.isEmpty() && plan.Strips.isEmpty()) return 0;
    // For example, 5 ticked runs of which 2 have run-off: if the run-off combinations number 6 and
    // the others 3, the count is 2*6 + 3*3 = 21.
    return FRunoffRuns * static_cast<int>(plan.Combinations(true).size()) + (FRuns - FRunoffRuns) * static_cast<int>(plan.Combinations(false).size());
}

void TfrmMitigationVariants::Update()
{
    const int count = RunCount();
    // OK stays disabled while the plan would make no run.
    FCount->setText(count == 0 ? tr("Tick the settings to try.") : Format(tr("%d runs will be made."), {count}));
    FOK->setEnabled(count > 0);
}
