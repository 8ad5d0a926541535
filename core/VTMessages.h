/*
 * Holds the program's fixed message texts as one inline QString per number, Msg1 to Msg59, and
 * text() looks one up by number. Each text is defined once through VT_MESSAGE, and text() builds a
 * pointer table over all of them in number order. Callers either name a MsgN directly or pass a
 * number. Both ways reach the same object.
 */
#pragma once

#include <QString>

// The fixed message texts shared by the windows. A text that begins or ends with a particle is joined
// with a document or item name by the caller; "\r" is a line break.
namespace VTMessages {

// Declared here and defined below the messages, because its table takes the addresses of the Msg
// variables.
inline QString text(int number);

// Inline variables are one object across all translation units, so the addresses taken in text()
// are the same ones callers see as MsgN. The literal becomes a QStringLiteral, built at compile
// time.
#define VT_MESSAGE(n, literal) inline const QString Msg##n = QStringLiteral(literal);
// Msg1 is a lone double quote and Msg2 and Msg46 begin with one, so a caller can place a name
// between them to show it in quotes.
VT_MESSAGE(1, "\"")
VT_MESSAGE(2, "\"は現在編集中のため削除できません。")
VT_MESSAGE(3, "保存します。よろしいですか？")
VT_MESSAGE(4, "面談データを登録します。よろしいですか？")
VT_MESSAGE(5, "献立へ登録します。よろしいですか？")
VT_MESSAGE(6, "ダイアリーへ登録します。よろしいですか？")
VT_MESSAGE(7, "セットメニューへ登録します。よろしいですか？")
VT_MESSAGE(8, "編集中の内容は保存されていません。\r保存して終了しますか?")
VT_MESSAGE(9, "編集中の料理は献立に登録されていません。\r登録して終了しますか?")
VT_MESSAGE(10, "編集中の献立はダイアリーに登録されていません。\r登録して終了しますか?")
VT_MESSAGE(11, "編集中の内容はセットメニューに登録されていません。\r登録して終了しますか?")
VT_MESSAGE(12, "編集中の内容は保存されていません。\r次のデータを開く前に保存しますか？")
VT_MESSAGE(13, "編集中の面談データは面談日リストに登録されていません。\r登録しますか？")
VT_MESSAGE(14, "を削除します。よろしいですか？")
VT_MESSAGE(15, "とフォルダ内の全てのファイルを削除しますか？")
VT_MESSAGE(16, "ファイル名を入力してください。")
VT_MESSAGE(17, "食品名を入力してください。")
VT_MESSAGE(18, "は使用されているため削除できません。")
VT_MESSAGE(19, "未選択の項目があります。")
VT_MESSAGE(20, "未入力の項目があります。")
VT_MESSAGE(21, "には、既にデータが存在します。\r上書きしますか?")
VT_MESSAGE(22, "指定した期間には既にデータが存在します。\rコピーの方法を選択してください。\r\r追\u3000加・・・・・・既存のデータにコピー元データを追加\r上書き・・・・・・既存のデータをコピー元データと入れ替え\rキャンセル・・・・操作を中止する")
VT_MESSAGE(23, "入力された食品番号は既に使用されています。\r食品番号を変更してください。")
VT_MESSAGE(24, "全ての値を初期値に戻します。よろしいですか？")
VT_MESSAGE(25, "単位名称が入力されていません。")
VT_MESSAGE(26, "単位重量が入力されていません。")
VT_MESSAGE(27, "身長を入力してください。")
VT_MESSAGE(28, "体重を入力してください。")
VT_MESSAGE(29, "基礎データが変更されました。\rすでに設定されている食事摂取基準、栄養摂取目標の。\r再計算を行いますか？")
VT_MESSAGE(30, "人数を入力してください。")
VT_MESSAGE(31, "人数に数値を入力してください。")
VT_MESSAGE(32, "人数に1人以上の数値を入力してください。")
VT_MESSAGE(33, "基準量を入力してください。")
VT_MESSAGE(34, "基準量に数値を入力してください。")
VT_MESSAGE(35, "基準量に1以上の数値を入力してください。")
VT_MESSAGE(36, "材料が一件も入力されていません。")
VT_MESSAGE(37, "指定された期間にデータは存在しませんでした。")
VT_MESSAGE(38, "指定された期間に食数が入力されていません。")
VT_MESSAGE(39, "この操作をするためには、全ての画面を閉じる必要があります。\rよろしいですか？")
VT_MESSAGE(40, "この機能はVer1.0以降に実装されます。")
VT_MESSAGE(41, "ドロップされたファイルを読み込むことができません。\r正しいファイルか確認してください。")
VT_MESSAGE(42, "ドロップされたファイルは、先に読み込まれたバックアップとは\r別の分割ファイルです。\r正しいファイルを確認して、再度ドロップして下さい。")
VT_MESSAGE(43, "名前を入力してください。")
VT_MESSAGE(44, "Vortanaを終了します。\rよろしいですか？")
VT_MESSAGE(45, "バックアップ（保全用予備データ）を作成しますか？")
VT_MESSAGE(46, "\"は現在編集中のため貼り付けできません。")
VT_MESSAGE(47, "をコピー・移動することはできません。")
VT_MESSAGE(48, "集計対象のデータが入力されていません。")
VT_MESSAGE(49, " ドロップされたファイルは、古いバージョンのVortana\rで作成されたファイルのため、読み込むことが出来ません。\r エクスポート元のプログラムをアップデートの後、再度ファ\rイルのエクスポート、当PCでのドロップ操作を行ってください。")
VT_MESSAGE(50, "\u3000ドロップされたファイルは、新しいバージョン\rのVortanaで作成されたファイルのため、\r読み込むことが出来ません。\r\u3000最新のバージョンにアップデートの後、再度ド\rロップ操作を行ってください。")
VT_MESSAGE(51, "給食対象を削除します。よろしいですか？")
VT_MESSAGE(52, "給食対象が登録されていません。\r給食対象を登録してください。")
VT_MESSAGE(53, "食事摂取基準が設定されていません。\r食事摂取基準を計算します。")
VT_MESSAGE(54, "集計対象となる給食データがありません。\r給食データを登録してください。")
VT_MESSAGE(55, "発注先の業者が登録されていません。\r発注先を登録してください。")
VT_MESSAGE(56, "発注量が入力されていません。")
VT_MESSAGE(57, "は編集中のため、一括編集操作が出来ません。")
VT_MESSAGE(58, "起動時にエラーが発生しました。\r再起動するか、バックアップデータの読み込みを行ってください。\r解決しない場合はサポートセンターへお問い合わせください。")
VT_MESSAGE(59, " の面談データを削除します。よろしいですか？")
#undef VT_MESSAGE

inline constexpr int Count = 59;

// Message n (1-based), or an empty text outside 1..59.
inline QString text(int number)
{
    // Built once, on the first call. Position n-1 holds message n. A new message needs its
    // VT_MESSAGE line, a larger Count and an entry here in the same order.
    static const QString *const all[Count] = {
        &Msg1, &Msg2, &Msg3, &Msg4, &Msg5, &Msg6, &Msg7, &Msg8, &Msg9, &Msg10,
        &Msg11, &Msg12, &Msg13, &Msg14, &Msg15, &Msg16, &Msg17, &Msg18, &Msg19, &Msg20,
        &Msg21, &Msg22, &Msg23, &Msg24, &Msg25, &Msg26, &Msg27, &Msg28, &Msg29, &Msg30,
        &Msg31, &Msg32, &Msg33, &Msg34, &Msg35, &Msg36, &Msg37, &Msg38, &Msg39, &Msg40,
        &Msg41, &Msg42, &Msg43, &Msg44, &Msg45, &Msg46, &Msg47, &Msg48, &Msg49, &Msg50,
        &Msg51, &Msg52, &Msg53, &Msg54, &Msg55, &Msg56, &Msg57, &Msg58, &Msg59};
    // text(1) returns *all[0], which is Msg1. text(0), text(-3) and text(60) fall outside 1..Count
    // and return an empty QString.
    return (number >= 1 && number <= Count) ? *all[number - 1] : QString();
}

} // namespace VTMessages
