// What a sample bid is made of: work fields with their trades, items and reference prices,
// items of the special kinds, overhead lines, and the names of the ordering organisations.
#pragma once

#include <string>
#include <vector>

namespace sample {

// A priced catalogue line; a zero means the item carries no cost of that kind (e.g. 철근가공조립 has no
// material price).
struct CatalogItem {
    const char* name;
    const char* size;
    const char* unit;
    int material; // reference unit prices in won
    int labour;
    int expense;
};

struct Industry {
    const char* code;
    const char* name;
};

// One field of work: a one-letter code, the trades it is divided into, its catalogue items, and
// the licence kinds listed for it.
struct Field {
    char code; // BP_PartCd
    const char* partName;
    std::vector<const char*> trades;
    std::vector<CatalogItem> items;
    std::vector<Industry> industries;
};

// Built once on the first call as a function-local static; the returned reference stays valid for
// the rest of the program. The fields are coded 'A' to 'F'.
inline const std::vector<Field>& Fields() {
    static const std::vector<Field> fields = {
        {'A',
         "건축공사",
         {"가설공사", "철근콘크리트공사", "조적공사", "방수공사", "타일공사", "금속공사",
          "미장공사", "창호공사", "도장공사", "수장공사"},
         {{"레미콘", "25-24-150", "M3", 72000, 0, 0},
          {"거푸집", "합판 3회", "M2", 8500, 21000, 300},
          {"철근가공조립", "보통", "TON", 0, 350000, 2000},
          {"시멘트벽돌쌓기", "1.0B", "M2", 12000, 18000, 0},
          {"액체방수", "2차", "M2", 2500, 9800, 0},
          {"자기질타일", "300x300", "M2", 15000, 14000, 0},
          {"시멘트모르타르바름", "T=18mm", "M2", 1900, 12500, 0},
          {"알루미늄창호", "AW-1 1800x1500", "개소", 420000, 65000, 0},
          {"수성페인트", "2회", "M2", 1200, 4300, 0},
          {"강관비계", "쌍줄, 10M 이하", "M2", 2100, 8800, 120}},
         {{"01", "철근콘크리트공사업"}, {"02", "실내건축공사업"}, {"03", "도장공사업"}}},
        {'B',
         "토목공사",
         {"토공", "배수공", "포장공", "구조물공", "부대공"},
         {{"터파기", "토사, B/H 0.7M3", "M3", 0, 1200, 2300},
          {"되메우기", "인력", "M3", 0, 9500, 0},
          {"흄관부설", "D300", "M", 32000, 12000, 800},
          {"아스팔트포장", "T=50mm", "M2", 9000, 1800, 1500},
          {"잡석다짐", "T=200mm", "M3", 18000, 6500, 900},
          {"무근콘크리트", "18-18-80", "M3", 68000, 21000, 500},
          {"L형측구", "300x300", "M", 14000, 7800, 200}},
         {{"04", "토공사업"}, {"05", "포장공사업"}}},
        {'C',
         "기계설비공사",
         {"위생설비공사", "난방설비공사", "급수설비공사", "소화설비공사", "환기설비공사"},
         {{"백강관", "25A", "M", 4200, 9800, 0},
          {"동관", "15A, L형", "M", 6100, 8700, 0},
          {"배관보온", "25T", "M", 1800, 3600, 0},
          {"양변기", "원피스형", "EA", 180000, 45000, 0},
          {"게이트밸브", "50A", "EA", 38000, 12000, 0},
          {"스프링클러헤드", "하향식 15A", "EA", 6500, 9200, 0}},
         {{"06", "기계설비공사업"}}},
        {'D',
         "전기공사",
         {"전력간선공사", "전등설비공사", "전열설비공사", "접지설비공사"},
         {{"전선관", "HI-PVC 16C", "M", 800, 3900, 0},
          {"전선", "F-CV 2.5SQ", "M", 650, 600, 0},
          {"LED등기구", "15W 매입형", "EA", 42000, 15000, 0},
          {"분전반", "주택용 20회로", "면", 320000, 95000, 0},
          {"접지봉", "14x1000", "EA", 9000, 11000, 0}},
         {{"07", "전기공사업"}}},
        {'E',
         "정보통신공사",
         {"구내통신공사", "방송설비공사", "CCTV설비공사"},
         {{"UTP케이블", "CAT.6 4P", "M", 900, 700, 0},
          {"광케이블", "SM 12C", "M", 2500, 1800, 0},
          {"정보통신단자", "2구", "EA", 9000, 8000, 0},
          {"CCTV카메라", "200만화소 IR", "대", 230000, 85000, 0}},
         {{"08", "정보통신공사업"}}},
        {'F',
         "조경공사",
         {"식재공사", "시설물공사", "포장공사"},
         {{"소나무", "H3.0xW1.5xR15", "주", 350000, 85000, 12000},
          {"잔디붙임", "평떼", "M2", 3500, 2800, 0},
          {"평의자", "목재 1.8M", "EA", 450000, 35000, 0},
          {"보도블럭", "300x300x60", "M2", 16000, 9000, 400}},
         {{"09", "조경식재공사업"}, {"10", "조경시설물설치공사업"}}},
    };
    return fields;
}

// Exact, case-sensitive match on the counting units used in the catalogue; "M2", "TON" and "식"
// give false.
inline bool CountedUnit(const std::string& unit) {
    return unit == "EA" || unit == "개소" || unit == "주" || unit == "대" || unit == "면";
}

// Items of the special kinds that every part of sufficient size carries at its end.
struct SpecialItem {
    const char* kind;
    const char* name;
    const char* size;
    const char* unit;
    int material;
    int labour;
    int expense;
};

// Kind is a string, and the kinds skip numbers (1, 2, 3, 5, 7, 11, 17).
inline constexpr SpecialItem kSpecialItems[] = {
    {"1", "무대설치", "행사용 10x6M", "식", 2500000, 800000, 150000},
    {"2", "레미콘(관급)", "25-24-150", "M3", 68000, 0, 0},
    {"3", "철근(관급)", "SD400 D13", "TON", 780000, 0, 0},
    {"5", "지장물 이설", "상수도관", "식", 1200000, 900000, 300000},
    {"7", "문화재 시굴조사", "PS", "식", 0, 0, 5000000},
    {"11", "안전관리비", "법정요율", "식", 0, 0, 3200000},
    {"17", "품질관리비", "시험비 포함", "식", 0, 0, 1800000},
};

// Kinds that only some ordering organisations give a meaning to.
struct OrgKind {
    // A kind has a meaning only together with orderOrgId: "9" names different lines for 104, 110
    // and 111. A negative material amount, such as -450000 for 101/"19", lowers the material sum.
    int orderOrgId;
    const char* kind;
    const char* name;
    int material;
    int expense;
};

// Each organisation uses its own set of kind codes; the same kind string appears under several
// organisation ids with different names and amounts.
inline constexpr OrgKind kOrgKinds[] = {
    {101, "19", "고철 매각대금", -450000, 0},
    {101, "20", "안전관리비(PS)", 0, 2100000},
    {101, "21", "작업설 부산물", -120000, 0},
    {101, "22", "작업설 잔재", -80000, 0},
    {104, "9", "안전관리비A", 0, 1900000},
    {104, "12", "안전관리비B", 0, 900000},
    {104, "18", "품질관리비", 0, 1300000},
    {110, "8", "TAB", 0, 2400000},
    {110, "9", "설치-완제품비", 3500000, 0},
    {110, "10", "임목폐기물", 0, 650000},
    {111, "9", "안전관리비", 0, 1900000},
    {111, "10", "TAB", 0, 2400000},
    {111, "12", "품질시험및관리비", 0, 1100000},
    {111, "13", "사급자재비", 2600000, 0},
    {111, "14", "PS공사", 0, 4000000},
    {111, "15", "폐기물처리비", 0, 1700000},
    {111, "16", "지정폐기물처리비", 0, 600000},
    {111, "18", "안전관리비", 0, 800000},
    {113, "9", "건설공사안전관리비I", 0, 1500000},
    {113, "12", "건설공사안전관리비II", 0, 700000},
    {113, "13", "TAB용역비", 0, 2200000},
    {114, "9", "안전관리비", 0, 1900000},
    {114, "10", "TAB", 0, 2400000},
    {116, "9", "안전관리비", 0, 1900000},
    {116, "10", "TAB", 0, 2400000},
};

// Overhead lines (kind "6") that close every part, with their rate, target code and base.
enum class Base { Material, DirectLabour, Labour, Direct, MaterialLabour, Net, Total, Fixed };

// Rates are percentages, as the formula text shows: 1.2 means 1.2%. secondRate is non-zero only on
// the 산업안전보건관리비 line. formula is display text only and is not evaluated here.
struct Overhead {
    const char* pos;
    const char* name;
    double rate;
    double secondRate;
    int target;
    Base base;
    const char* review;
    const char* formula;
};

// Several lines share a pos, e.g. the eleven lines with pos "3". Lines with Base::Fixed carry no
// percentage in their formula text; 이윤 still has rate 15.0.
inline constexpr Overhead kOverheads[] = {
    {"1", "간접재료비", 1.2, 0, 6, Base::Material, "0", "재료비 x 1.2%"},
    {"2", "간접노무비", 9.3, 0, 2, Base::DirectLabour, "B", "직접노무비 x 9.3%"},
    {"3", "산재보험료", 3.56, 0, 1, Base::Labour, "C", "노무비 x 3.56%"},
    {"3", "고용보험료", 1.01, 0, 1, Base::Labour, "C", "노무비 x 1.01%"},
    {"3", "건강보험료", 3.545, 0, 2, Base::DirectLabour, "C", "직접노무비 x 3.545%"},
    {"3", "연금보험료", 4.5, 0, 2, Base::DirectLabour, "C", "직접노무비 x 4.5%"},
    {"3", "산업안전보건관리비", 2.93, 1.2, 3, Base::Direct, "C", "(재료비+직접노무비) x 2.93%"},
    {"3", "환경보전비", 0.5, 0, 4, Base::Direct, "C", "직접공사비 x 0.5%"},
    {"3", "기타경비", 4.6, 0, 8, Base::MaterialLabour, "C", "(재료비+노무비) x 4.6%"},
    {"3", "하도급대금지급보증서발급수수료", 0.081, 0, 4, Base::Direct, "C", "직접공사비 x 0.081%"},
    {"3", "공사이행보증서발급수수료", 0.1, 0, 10, Base::Direct, "C", "직접공사비 x 0.1%"},
    {"3", "건설기계대여대금지급보증서발급수수료", 0.07, 0, 12, Base::Direct, "C",
     "직접공사비 x 0.07%"},
    {"3", "노인장기요양보험료", 0, 0, 7, Base::Fixed, "C", "고정금액"},
    {"4", "일반관리비", 5.5, 0, 9, Base::Net, "D", "순공사원가 x 5.5%"},
    {"4", "이윤", 15.0, 0, 7, Base::Fixed, "0", "고정금액"},
    {"4", "공사손해보험료", 0.47, 0, 4, Base::Direct, "0", "직접공사비 x 0.47%"},
    {"6", "부가가치세", 10.0, 0, 5, Base::Total, "H", "총합계 x 10%"},
    {"6", "매입부가가치세", 10.0, 0, 4, Base::Direct, "0", "직접공사비 x 10%"},
};

// Sixteen organisation names; this file does not tie them to the ids used in kOrgKinds.
inline constexpr const char* kOrderOrgNames[] = {
    "조달청",       "한국토지주택공사", "한국도로공사", "한국수자원공사",
    "국방시설본부", "한국철도공사",     "한국전력공사", "한국농어촌공사",
    "서울특별시",   "한국가스공사",     "국가철도공단", "인천국제공항공사",
    "한국환경공단", "한국수력원자력",   "부산광역시",   "경기도"};

} // namespace sample
