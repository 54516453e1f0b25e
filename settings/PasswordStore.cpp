#include "settings/PasswordStore.h"

// placeholder implementation
PasswordStore::PasswordStore(QString keyFile) : m_keyFile(std::move(keyFile)) {}
bool PasswordStore::EncodePassword(const QByteArray &, QByteArray &stored, QString &) const { stored.clear(); return true; }
QByteArray PasswordStore::DecodePassword(const QByteArray &) const { return {}; }
