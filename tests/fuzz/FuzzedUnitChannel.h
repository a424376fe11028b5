#pragma once

#include "Channel.h"

#include <QByteArray>

#include <vector>

// A unit that answers with given bytes, in order, whatever is sent to it, and takes every write,
// at most writeLimit bytes per call when a limit is given (so that a block goes out in parts).
// When the answers are used up it stays silent, as a unit that stopped answering does.
//
// The clock is the channel's: a read that gets bytes takes a millisecond per byte, one that gets
// nothing takes its whole read time-out, and a write takes no time. So no run waits in real
// time, a time-out comes after the same reads on any machine, and the program can be run on
// the fuzzer's own thread.
class FuzzedUnitChannel : public Channel {
public:
    struct WriteRecord {
        int answersRead; // how many answers had been handed out when the write came
        int64_t at;      // the clock then
        QByteArray bytes;
    };

    FuzzedUnitChannel(QByteArray answers, int writeLimit);

    bool IsOpen() const override { return true; }
    bool Read(uint8_t* buffer, int count) override;
    bool Write(const uint8_t* buffer, int count) override;
    int64_t clockMs() const override { return now_; }

    const QByteArray& answers() const { return answers_; }
    int answersRead() const { return answersRead_; }
    // Whether a read has found the answers used up, and the clock when they ran out.
    bool silent() const { return silent_; }
    int64_t silentSince() const { return silentSince_; }
    QByteArray written() const;
    const std::vector<WriteRecord>& writes() const { return writes_; }

protected:
    void advanceClock(int64_t ms) { now_ += ms; }

private:
    const QByteArray answers_;
    const int writeLimit_;
    int64_t now_ = 0;
    int answersRead_ = 0;
    bool silent_ = false;
    int64_t silentSince_ = 0;
    std::vector<WriteRecord> writes_;
};
