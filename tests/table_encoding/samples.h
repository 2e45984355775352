/*
 * Builds UTF-8 sample texts in several languages for the encoding tests, which convert them to
 * legacy bytes themselves. All samples go through one helper, so they share the same CSV layout
 * and differ in language alone.
 */
#pragma once
// Text samples of a dozen CSV lines in several languages: long enough for a
// statistical detector to be sure, short enough to stay in one 8 KiB block.
#include <string>

namespace encoding_test {

// Puts the row number in front as the first column, so `line` holds just the remaining ones:
// header "a,b" with line "x" and count 2 gives "a,b", "0,x" and "1,x", each ended by a newline. A
// count of 0 leaves the header alone.
inline std::string repeat_lines(const std::string& header, const std::string& line, int count = 12) {
  std::string text = header + "\n";
  for (int i = 0; i < count; ++i) text += std::to_string(i) + "," + line + "\n";
  return text;
}

// Encoded as ISO-8859-1 too, so it must keep to that set: a letter such as œ would make the
// conversion fail.
inline const std::string kFrench = repeat_lines(
    "nom,ville,remarque",
    "Montréal,Le garçon a mangé une crème brûlée à la fenêtre; où est l'hôpital? Ça coûte cher");
inline const std::string kGerman =
    repeat_lines("Name,Stadt,Bemerkung", "München,Grüße aus Köln, Straße Nr. 5, Größe: groß, Übermäßig schön");
// Needs letters found in both CP1250 and ISO-8859-2, since the tests write it in each.
inline const std::string kPolish =
    repeat_lines("imię,miasto,uwagi", "Łódź,Zażółć gęślą jaźń. Źródło wiedzy, świeże jabłka, pięć złotych");
inline const std::string kCzech =
    repeat_lines("jméno,město,poznámka", "Plzeň,Příliš žluťoučký kůň úpěl ďábelské ódy. Řeřicha");
inline const std::string kRussian =
    repeat_lines("имя,город,примечание", "Москва,Съешь же ещё этих мягких французских булок, да выпей чаю");
inline const std::string kGreek =
    repeat_lines("όνομα,πόλη", "Αθήνα,Η γρήγορη καφέ αλεπού πηδάει πάνω από το τεμπέλικο σκυλί");
inline const std::string kTurkish =
    repeat_lines("ad,şehir", "İstanbul,Pijamalı hasta yağız şoföre çabucak güvendi. Ağaç");
inline const std::string kJapanese =
    repeat_lines("名前,都市,備考", "東京,今日は良い天気ですね。私は日本語を勉強しています。ありがとうございます");
inline const std::string kChinese =
    repeat_lines("名称,城市,备注", "北京,我们今天去公园散步，天气非常好。中华人民共和国的首都是北京");
inline const std::string kTraditionalChinese =
    repeat_lines("名稱,城市,備註", "臺北,我們今天去公園散步，天氣非常好。這是一個繁體中文的例子");
inline const std::string kKorean =
    repeat_lines("이름,도시,비고", "서울,오늘은 날씨가 정말 좋습니다. 우리는 공원에서 산책했습니다");

}  // namespace encoding_test
