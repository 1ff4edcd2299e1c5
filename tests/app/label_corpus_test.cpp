// Label files as other programs write them: UTF-8 with and without a
// byte-order mark, UTF-16 and UTF-32, Shift_JIS (with the extension kanji
// of Windows), EUC-JP, every line end, tabs and blanks. The corpus and the
// labels each file holds were written by tools/fixtures/app_label_corpus.py,
// not by our writer. Each file is read, saved as Save Label saves it, and
// read again: both reads give the labels the script wrote down. A file whose
// text no code reads is refused with its encoding named.

#include <gtest/gtest.h>

#include <errno.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/wave/label_file.h"
#include "app/wave/label_store.h"
#include "tests/app/wave_harness.h"
#include "tests/support/process_state.h"

namespace {

struct Label {
    double time;
    double end_time;
    int channel;
    std::string string;
    std::string data;
};

std::string corpusFile(const std::string &name) { return appFixture("label_corpus/" + name); }

// The rows of a tab-separated file, without its comment lines.
std::vector<std::vector<std::string>> tableRows(const std::string &path)
{
    const std::vector<unsigned char> bytes = fileBytes(path);
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> fields;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            fields.push_back(line.substr(start, tab - start));
        fields.push_back(line.substr(start));
        rows.push_back(fields);
    }
    return rows;
}

struct CorpusFile {
    int region_flag = 0;
    std::vector<Label> labels;
};

// labels.tsv: file, kind, time, end, channel as written (0: none), string,
// data; in the order of the file, which is the order of time.
std::map<std::string, CorpusFile> expectedLabels()
{
    std::map<std::string, CorpusFile> files;
    for (const std::vector<std::string> &row : tableRows(corpusFile("labels.tsv"))) {
        EXPECT_EQ(row.size(), 7u) << row[0];
        if (row.size() != 7u) continue;
        CorpusFile &file = files[row[0]];
        file.region_flag = row[1] == "region" ? 1 : 0;
        file.labels.push_back({strtod(row[2].c_str(), nullptr),
                               row[3].empty() ? -1.0 : strtod(row[3].c_str(), nullptr),
                               atoi(row[4].c_str()) - 1, row[5], row[6]});
    }
    return files;
}

std::vector<Label> labelsOf(OvWaveRec *wave, int region_flag)
{
    std::vector<Label> list;
    if (wave->labels == nullptr) return list;
    ovSortLabel(wave->labels, nullptr);
    for (int i = 0; i < wave->labels->num_buffer; i++) {
        const OvLabelRec &slot = wave->labels->label[i];
        if (slot.time < 0.0 || (slot.end_time >= 0.0) != (region_flag == 1)) continue;
        list.push_back({slot.time, slot.end_time, slot.channel, slot.string, slot.data});
    }
    return list;
}

void expectLabels(const std::vector<Label> &got, const std::vector<Label> &expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); i++) {
        SCOPED_TRACE(testing::Message() << "label " << i);
        EXPECT_NEAR(got[i].time, expected[i].time, 1e-9);
        EXPECT_NEAR(got[i].end_time, expected[i].end_time, 1e-9);
        EXPECT_EQ(got[i].channel, expected[i].channel);
        EXPECT_EQ(got[i].string, expected[i].string);
        EXPECT_EQ(got[i].data, expected[i].data);
    }
}

using process_state::ScopedLang;

class LabelCorpusTest : public WaveHarness {
protected:
    void SetUp() override
    {
        WaveHarness::SetUp();
        ovInitLabelFiles();
    }

    // The file read, saved as Save Label saves it (the kind's recorded
    // format, through the editor's own writer, which writes UTF-8 without a
    // byte-order mark) and read again: each time the labels of the list.
    void readSaveAndReadBack(const std::string &name, const CorpusFile &file)
    {
        OvWaveRec *wave = newWave();
        OvLabelFileStatus status;
        ASSERT_EQ(
            ovReadLabelEx(wave, corpusFile(name).c_str(), OV_LABEL_FORMAT_SEC, file.region_flag, &status), 1)
            << status.message;
        expectLabels(labelsOf(wave, file.region_flag), file.labels);
        const int format = file.region_flag == 1 ? ovGetRegionLabelFormat(wave->labels)
                                                 : ovGetNormalLabelFormat(wave->labels);
        const std::string saved = input("saved_" + name);
        ASSERT_EQ(ovWriteLabelEx(wave, "take", saved.c_str(), format, file.region_flag, &status), 1)
            << status.message;
        const std::vector<unsigned char> bytes = fileBytes(saved);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()).rfind("# file: take\n", 0), 0u);
        OvWaveRec *again = newWave();
        ASSERT_EQ(ovReadLabelEx(again, saved.c_str(), format, file.region_flag, &status), 1)
            << status.message;
        expectLabels(labelsOf(again, file.region_flag), file.labels);
    }

    OvWaveRec *newWave()
    {
        return keep(ovInitWave(&state, nullptr, input("take.wav").c_str(), "input_wav", "Microsoft PCM", 16,
                               2, 1, 16000.0, 1, 0));
    }
};

TEST_F(LabelCorpusTest, EachFileReadsSavesAndReadsBackAsItsLabels)
{
    const std::map<std::string, CorpusFile> files = expectedLabels();
    ASSERT_GE(files.size(), 10u);
    for (const char *lang : {"C.UTF-8", "C"}) {
        ScopedLang scoped(lang);
        for (const auto &[name, file] : files) {
            SCOPED_TRACE(testing::Message() << lang << " " << name);
            readSaveAndReadBack(name, file);
        }
    }
}

// A refusal names the encoding and keeps the labels the document had.
TEST_F(LabelCorpusTest, AFileThatIsNoTextOfItsCodeIsRefusedWithTheCodeNamed)
{
    const std::vector<std::vector<std::string>> rows = tableRows(corpusFile("refused.tsv"));
    ASSERT_FALSE(rows.empty());
    for (const std::vector<std::string> &row : rows) {
        ASSERT_EQ(row.size(), 3u);
        SCOPED_TRACE(row[0]);
        const int region_flag = row[1] == "region" ? 1 : 0;
        OvWaveRec *wave = newWave();
        ASSERT_GE(ovAddChannelLabel(wave, -1, "", "mine", 0.125, region_flag == 1 ? 0.25 : -1.0), 0);
        OvLabelFileStatus status;
        EXPECT_EQ(ovReadLabelEx(wave, corpusFile(row[0]).c_str(), OV_LABEL_FORMAT_SEC, region_flag, &status),
                  0);
        EXPECT_EQ(status.error_number, EILSEQ);
        EXPECT_STREQ(status.encoding, row[2].c_str());
        EXPECT_NE(strstr(status.message, row[2].c_str()), nullptr) << status.message;
        EXPECT_EQ(status.no_label, 0);
        const std::vector<Label> kept = labelsOf(wave, region_flag);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].string, "mine");
    }
}

} // namespace
