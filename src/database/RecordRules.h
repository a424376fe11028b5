#pragma once

#include "ConfigurationImage.h"
#include "GroupRecord.h"

#include <QCoreApplication>
#include <QString>

// The rules a pager or group entry follows wherever it is made (the editors, an import) and the
// words the user is told them in, so that both say the same.
class RecordRules {
    Q_DECLARE_TR_FUNCTIONS(RecordRules)
public:
    static constexpr int MaxNameLength = 32;
    // Digits of the Cap Code field: 2097150 has seven.
    static constexpr int CapcodeDigits = 7;

    // Names lose their trailing white space when they are saved.
    static QString trimmedRight(QString text);

    static QString lengthMessage(int maxLength)
    {
        return tr("Please enter no more than %1 characters.").arg(maxLength);
    }
    static QString nameMessage() { return tr("Please enter a valid name"); }
    static QString localIdMessage() { return tr("Please enter a valid Local ID"); }
    static QString capcodeMessage() { return tr("Please enter a valid Cap Code"); }
    static QString localIdInUseMessage()
    {
        return tr("LocalID is already in use!\nPlease choose another number");
    }
    static QString maxPagersMessage()
    {
        return tr("Maximum pagers allowed is %1").arg(ConfigurationImage::PagerCount);
    }
    static QString maxGroupsMessage()
    {
        return tr("Maximum groups allowed is %1").arg(ConfigurationImage::GroupCount);
    }
    static QString maxMembersMessage()
    {
        return tr("Maximum group members allowed is %1").arg(GroupRecord::MemberCount);
    }
    static QString noMembersMessage()
    {
        return tr("You have not assigned any members to this Group\nPlease add at least one "
                  "member");
    }
    static QString voicePagerInGroupMessage()
    {
        return tr("Voice pagers cannot be assigned to groups.");
    }
};
