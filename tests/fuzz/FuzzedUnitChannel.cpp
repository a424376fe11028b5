/*
 * Plays the unit from a fixed byte string. Each read hands out the next answers and moves the
 * channel's own clock. Each write of at least one byte is recorded with the clock and the count of
 * answers read so far.
 */
#include "FuzzedUnitChannel.h"

#include <algorithm>
#include <cstring>

FuzzedUnitChannel::FuzzedUnitChannel(QByteArray answers, int writeLimit)
    : answers_(std::move(answers))
    , writeLimit_(writeLimit)
{}

bool FuzzedUnitChannel::Read(uint8_t* buffer, int count)
{
    const int handed = std::min(count, static_cast<int>(answers_.size()) - answersRead_);
    std::memcpy(buffer, answers_.constData() + answersRead_, static_cast<size_t>(handed));
    answersRead_ += handed;
    lastReadCount_ = handed;
    if (handed < count && !silent_) {
        silent_ = true;
        // The clock at the last byte handed out. For example, a read of 4 at 10 ms that finds 2
        // answers left marks the unit silent since 12, and the clock then stands at 12 too.
        silentSince_ = now_ + handed;
    }
    now_ += handed > 0 ? handed : readTimeout_;
    return handed == count;
}

bool FuzzedUnitChannel::Write(const uint8_t* buffer, int count)
{
    const int taken = writeLimit_ > 0 ? std::min(count, writeLimit_) : count;
    // A transfer stuck before its first byte writes nothing over and over; that is no record.
    if (taken > 0)
        writes_.push_back(
            {answersRead_, now_, QByteArray(reinterpret_cast<const char*>(buffer), taken)});
    lastWriteCount_ = taken;
    return taken == count;
}

QByteArray FuzzedUnitChannel::written() const
{
    QByteArray all;
    for (const WriteRecord& write : writes_)
        all += write.bytes;
    return all;
}
