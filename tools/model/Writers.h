#pragma once

#include "ModelInput.h"
#include "Simulation.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kavelo_model {

// v with nine significant digits, the text std::to_chars(scientific, precision 8) writes
// ("1.23456789e-05"; "0.00000000e+00" for both zeros); returns the end. aOut holds 32 chars.
char* ScientificText(char* aOut, double v);

// A file written through a 1 MB buffer; lines end with CR LF. Throws std::runtime_error when
// the file cannot be written.
class BufferedFile {
public:
    explicit BufferedFile(const std::filesystem::path& aPath);
    ~BufferedFile();
    BufferedFile(const BufferedFile&) = delete;
    BufferedFile& operator=(const BufferedFile&) = delete;

    void Text(std::string_view s);
    void Line(std::string_view s) { Text(s); EndLine(); }
    void EndLine() { Text("\r\n"); }
    void Comma() { Put(','); }
    void Scientific(double v);  // 9 significant digits
    void Fixed(double v, int aDecimals);
    void Close();

private:
    void Put(char c)
    {
        if (FUsed == FBuf.size()) Flush();
        FBuf[FUsed++] = c;
    }
    void Flush();
    std::filesystem::path FPath;
    std::FILE* FFile = nullptr;
    std::vector<char> FBuf;
    size_t FUsed = 0;
};

// "05-Mar-1985"
std::string DateText(int aDay);
// Writes text lines with CR LF; throws std::runtime_error on failure.
void WriteLines(const std::filesystem::path& aPath, const std::vector<std::string>& aLines);

// The comma-separated files of one run, as switched on in the input.
class CsvWriter : public OutputSink {
public:
    CsvWriter(const std::filesystem::path& aFolder, const ModelInput& aInput, const Simulation& aSim);
    void Print(long long aMinute, double aDepth, double aDischarge, const std::vector<SubstanceRow>& aRows) override;
    void Close();
    const std::vector<std::filesystem::path>& Files() const { return FPaths; }

    static std::string SubstanceSuffix(int aSubstance);

private:
    BufferedFile& Open(const std::filesystem::path& aPath, const std::vector<std::string>& aLeading,
                       const std::string& aHeader);

    const ModelInput& In;
    std::vector<std::filesystem::path> FPaths;
    std::vector<std::unique_ptr<BufferedFile>> FFiles;
    std::vector<BufferedFile*> FConc, FWater, FSed, FDist, FLat;
    BufferedFile* FHyd = nullptr;
    int FCachedDay = -1;
    std::string FDateText;
    std::string FStamp;
};

// About how many bytes the comma-separated files of a run will take (rows x
// columns x the width of a value), before anything is written.
double EstimatedOutputBytes(const ModelInput& aInput, const Simulation& aSim);

// The summary file: report sections and the percentile-year block. A run without a whole
// target year adds its warning to aDiag.
std::vector<std::string> SummaryLines(const ModelInput& aInput, const Simulation& aSim, Diagnostics& aDiag);

}  // namespace kavelo_model
