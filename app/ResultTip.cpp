#include "app/ResultTip.h"

#include "list/ListRows.h"
#include "util/SjisCodec.h"

namespace {

const QString Later = QStringLiteral("しばらくしてからもう一度取得してください。");

QString ForStatus(quint16 code)
{
    switch (code) {
    case 401:
        return QStringLiteral("会員番号とパスワードを確認してください（オプション → 環境設定）。");
    case 403:
        return QStringLiteral("このファイルを見る権限がありません。会員の契約とアイテムの URL を"
                              "確認してください。");
    case 404:
    case 410:
        return QStringLiteral(
            "その日のファイルがまだ提供されていないか、休業日です。提供日とアイテム"
            "の URL を確認してください。");
    case 407:
        return QStringLiteral("プロキシがユーザー名とパスワードを求めています。環境変数のプロキシ "
                              "URL に書いてください。");
    case 408:
    case 504:
        return QStringLiteral("サーバーの応答が時間内に返りませんでした。") + Later;
    case 429:
        return QStringLiteral("要求が多すぎるとサーバーに断られました。") + Later;
    case 500:
    case 502:
    case 503:
        return QStringLiteral("サーバーが一時的に使えない状態です。") + Later;
    default:
        if (code >= 500)
            return QStringLiteral("サーバーの側でエラーが起きました。") + Later;
        return QStringLiteral("サーバーが要求を受け付けませんでした。アイテムの URL を確認して"
                              "ください。");
    }
}

// What of the certificate did not pass, from the TLS layer's text: Qt's English words, or its
// Japanese ones where Qt's translation is loaded, as in the window.
QString ForTls(const QByteArray &result)
{
    const QString text = SjisCodec::ToUnicode(result).toLower();
    const auto has = [&text](const char16_t *words) { return text.contains(QStringView(words)); };
    if (has(u"host name did not match") || (has(u"ホスト名") && has(u"一致")))
        return QStringLiteral("証明書の名前が接続先 URL のホスト名と一致しません。URL のホスト名を"
                              "確認してください。");
    if (has(u"self-signed") || has(u"自己証明書"))
        return QStringLiteral("証明書が自己署名で、信頼できる発行元の署名がありません。サイトに"
                              "確認してください。");
    if (has(u"expired") || has(u"有効期限が切れて"))
        return QStringLiteral("サーバーの証明書の有効期限が切れています。サイトに確認してくださ"
                              "い。");
    if (has(u"not yet valid") || has(u"証明書が有効ではありません"))
        return QStringLiteral("サーバーの証明書の有効期間がまだ始まっていません。このコンピューター"
                              "の日付と時刻を確認してください。");
    if (has(u"issuer") || has(u"no certificates could be verified") || has(u"not trusted") ||
        has(u"発行者証明書") || has(u"検証できません") || has(u"信頼されていません"))
        return QStringLiteral("証明書の発行元が、このコンピューターの信頼する認証局にありません。"
                              "サイトに確認してください。");
    return QStringLiteral("暗号化 (TLS) の接続ができませんでした。接続先 URL が https で正しいか"
                          "確認してください。");
}

} // namespace

namespace ResultTip {

QString Explanation(TFailureKind kind, quint16 code, const QByteArray &result)
{
    switch (kind) {
    case TFailureKind::None:
        return {};
    case TFailureKind::HttpStatus:
        return ForStatus(code);
    case TFailureKind::NoFile:
        return QStringLiteral("サーバーがファイルを返しませんでした（転送先がないか、中身が"
                              "ありません）。アイテムの URL を確認してください。");
    case TFailureKind::TooManyRedirects:
        return QStringLiteral("転送が繰り返され、ファイルにたどり着けませんでした。アイテムの URL "
                              "を確認してください。");
    case TFailureKind::ProxyRefused:
        if (code == 407)
            return ForStatus(407);
        return QStringLiteral("プロキシがサイトへの接続を断りました。プロキシの設定と接続先 URL "
                              "を確認してください。");
    case TFailureKind::ProxyUnreachable:
        return QStringLiteral("プロキシにつながりません。プロキシの設定（環境設定または環境変数）と"
                              "ネットワークを確認してください。");
    case TFailureKind::ProxySetting:
        return QStringLiteral("プロキシの設定が使えません。環境設定のプロキシか環境変数 "
                              "https_proxy などを確認してください。");
    case TFailureKind::NotResolved:
        return QStringLiteral("ホスト名が見つかりません。接続先 URL のつづりとネットワーク (DNS) "
                              "を確認してください。");
    case TFailureKind::ConnectionRefused:
        return QStringLiteral("接続を断られました。接続先 URL（ホスト名とポート番号）とネットワーク"
                              "を確認してください。");
    case TFailureKind::Unreachable:
        return QStringLiteral("サーバーまでの経路がありません。ネットワークの接続を確認してくださ"
                              "い。");
    case TFailureKind::TimedOut:
        return QStringLiteral("サーバーから応答がありません。ネットワークを確認し、") + Later;
    case TFailureKind::TooSlow:
        return QStringLiteral("回線が遅すぎるため取得を打ち切りました。") + Later;
    case TFailureKind::ConnectionReset:
        return QStringLiteral("接続が途中で切れました。") + Later;
    case TFailureKind::CutShort:
        return QStringLiteral("ファイルが途中までしか届かなかったため、保存していません。もう一度"
                              "取得してください。");
    case TFailureKind::SocketError:
        return QStringLiteral("このコンピューターで接続を始められませんでした。ほかのプログラムを"
                              "閉じてから、もう一度取得してください。");
    case TFailureKind::Tls:
        return ForTls(result);
    case TFailureKind::BadReply:
        return QStringLiteral("サーバーの応答を読み取れませんでした。接続先 URL が正しいか確認"
                              "し、") +
               Later;
    case TFailureKind::Page:
        return QStringLiteral("データの代わりにウェブページ（ログイン画面やメンテナンスのお知らせ"
                              "など）が返されました。ブラウザでサイトを確認してください。");
    case TFailureKind::Aborted:
        return QStringLiteral("取得を中止しました。保存していません。");
    case TFailureKind::NoUrl:
        return QStringLiteral("アイテムの URL が空です。アイテムのプロパティで URL を設定して"
                              "ください。");
    case TFailureKind::InvalidName:
        return QStringLiteral("この URL からは保存するファイル名が決まりません。URL の最後の「/」"
                              "の後ろにファイル名を書いてください。");
    case TFailureKind::SaveFailed:
        return QStringLiteral("保存フォルダに書き込めませんでした。ディスクの空きと、フォルダに"
                              "書き込めるかを確認してください。");
    }
    return {};
}

QString Of(const TListRow &row)
{
    const QString result = SjisCodec::ToUnicode(row.Result);
    const QString why = Explanation(row.Failure, row.FailureCode, row.Result);
    if (why.isEmpty())
        return result;
    const QString line =
        row.FailureCode ? QStringLiteral("ステータス %1: %2").arg(row.FailureCode).arg(why) : why;
    return result.isEmpty() ? line : result + QLatin1Char('\n') + line;
}

} // namespace ResultTip
