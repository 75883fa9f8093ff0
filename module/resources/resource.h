// Resource numbers of the add-on: dialog templates, their controls and the
// bitmaps they show. Numbers are unique within a dialog only; controls of
// different dialogs share them.
#pragma once

namespace kelda {

// ---------------------------------------------- 管道 (KELDA) main dialog
constexpr int IDD_KELDA = 17000;
constexpr int IDC_KELDA_BORE = 17003;                 // 口径
constexpr int IDC_KELDA_PRESSURE = 17013;             // 压力
constexpr int IDC_KELDA_COLOR = 17061;                // 管道颜色
constexpr int IDC_KELDA_START_FITTING_LABEL = 17048;  // 起点管件
constexpr int IDC_KELDA_START_FITTING = 17076;
constexpr int IDC_KELDA_BUTT_WELD = 17023;    // 对焊
constexpr int IDC_KELDA_SOCKET = 17024;       // 承插
constexpr int IDC_KELDA_SINGLE = 17031;       // 单线
constexpr int IDC_KELDA_DOUBLE = 17032;       // 双线
constexpr int IDC_KELDA_FLANGED = 17029;      // 法兰连接
constexpr int IDC_KELDA_SOCKET_WELD = 17030;  // 承插焊
constexpr int IDC_KELDA_START = 17000;        // 开始画管线
constexpr int IDC_KELDA_SCALE = 17004;        // 比例设置
constexpr int IDC_KELDA_QUIT = 17064;         // 退出

// ------------------------------------------------- fitting dialog
constexpr int IDD_GUANJIAN = 17002;
constexpr int IDC_GUANJIAN_FITTING = 17003;     // 请选择管件
constexpr int IDC_GUANJIAN_SIZE_LABEL = 17012;  // names the other size of the chosen fitting
constexpr int IDC_GUANJIAN_SIZE = 17011;        // the other end's bore
constexpr int IDC_GUANJIAN_FLOW_GROUP = 17035;  // 介质流向与当前管线走向
constexpr int IDC_GUANJIAN_FLOW_SAME = 17033;
constexpr int IDC_GUANJIAN_FLOW_OPPOSITE = 17034;
constexpr int IDC_GUANJIAN_WHEEL_GROUP = 17057;  // 请选择手轮形式
constexpr int IDC_GUANJIAN_WHEEL_NONE = 17054;
constexpr int IDC_GUANJIAN_WHEEL_LEFT = 17055;
constexpr int IDC_GUANJIAN_WHEEL_RIGHT = 17056;
constexpr int IDC_GUANJIAN_TEE_GROUP = 17046;  // 当前管线与三通连接类型
constexpr int IDC_GUANJIAN_TEE_TYPE1 = 17036;
constexpr int IDC_GUANJIAN_TEE_TYPE2 = 17037;
constexpr int IDC_GUANJIAN_TEE_TYPE3 = 17038;
constexpr int IDC_GUANJIAN_TEE_TYPE4 = 17039;
constexpr int IDC_GUANJIAN_TEE_TYPE5 = 17040;
constexpr int IDC_GUANJIAN_TEE_TYPE6 = 17041;
constexpr int IDC_GUANJIAN_TEE_TYPE7 = 17042;
constexpr int IDC_GUANJIAN_TEE_TYPE8 = 17045;
constexpr int IDC_GUANJIAN_TEE_PICTURE = 17063;
constexpr int IDC_GUANJIAN_OK = 17004;      // 确定
constexpr int IDC_GUANJIAN_CANCEL = 17059;  // 取消
constexpr int IDC_GUANJIAN_QUIT = 17058;    // 退出
constexpr int IDB_TEE_TYPES_1_TO_4 = 17011;
constexpr int IDB_TEE_TYPES_5_TO_8 = 17012;

// ----------------------------------------------- drawing scale dialog
constexpr int IDD_INPUTSCALE = 17078;
constexpr int IDC_INPUTSCALE_SCALE = 17067;  // N of 1:N; OK is IDOK

// ------------------------------------------- nozzle / vertical vessel
constexpr int IDD_NOZZLE = 17056;
constexpr int IDC_NOZZLE_NOZZLE = 17068;    // 管嘴
constexpr int IDC_NOZZLE_VESSEL = 17069;    // 立式容器
constexpr int IDC_NOZZLE_BORE = 17003;      // 嘴子口径
constexpr int IDC_NOZZLE_DIM_A = 17067;     // 尺寸A(mm)
constexpr int IDC_NOZZLE_PRESSURE = 17011;  // 法兰压力
constexpr int IDC_NOZZLE_OK = 17004;        // 确定
constexpr int IDB_NOZZLE = 17064;

// ------------------------------------------------------- new drawing
constexpr int IDD_SETUP = 17076;
constexpr int IDC_SETUP_FILE = 17058;   // 文件选择
constexpr int IDC_SETUP_PATH = 17070;   // the chosen file, shown only
constexpr int IDC_SETUP_SHEET = 17003;  // 图幅
constexpr int IDC_SETUP_SCALE = 17067;  // N of 1:N
constexpr int IDC_SETUP_OK = 17004;     // 确定

// ---------------------------------------------------- heat exchanger
constexpr int IDD_EXCHANGE = 17073;
constexpr int IDC_EXCHANGE_TYPE1 = 17068;  // 型式1
constexpr int IDC_EXCHANGE_TYPE2 = 17069;  // 型式2
constexpr int IDC_EXCHANGE_TYPE3 = 17075;  // 型式3
constexpr int IDC_EXCHANGE_SIZE_A = 17067;
constexpr int IDC_EXCHANGE_SIZE_B = 17070;
constexpr int IDC_EXCHANGE_SIZE_C = 17071;
constexpr int IDC_EXCHANGE_SIZE_D = 17072;
constexpr int IDC_EXCHANGE_SIZE_E = 17073;
constexpr int IDC_EXCHANGE_OK = 17058;  // 确定
constexpr int IDB_EXCHANGER = 17075;

// ------------------------------------------------- horizontal vessel
constexpr int IDD_WOVESSEL = 17065;
constexpr int IDC_WOVESSEL_SIZE_A = 17070;
constexpr int IDC_WOVESSEL_SIZE_B = 17071;
constexpr int IDC_WOVESSEL_SIZE_C = 17072;
constexpr int IDC_WOVESSEL_SIZE_D = 17073;
constexpr int IDC_WOVESSEL_SIZE_E = 17074;
constexpr int IDC_WOVESSEL_OK = 17004;  // 确定
constexpr int IDB_WOVESSEL = 17069;

// ------------------------------------------------------- title block
constexpr int IDD_TITLEBLOCK = 17080;
constexpr int IDC_TITLEBLOCK_TITLE = 17081;     // 图名
constexpr int IDC_TITLEBLOCK_NUMBER = 17082;    // 图号
constexpr int IDC_TITLEBLOCK_DESIGN = 17083;    // 设计
constexpr int IDC_TITLEBLOCK_DRAWN = 17084;     // 制图
constexpr int IDC_TITLEBLOCK_CHECKED = 17085;   // 校核
constexpr int IDC_TITLEBLOCK_APPROVED = 17086;  // 审核
constexpr int IDC_TITLEBLOCK_DATE = 17087;      // 日期
constexpr int IDC_TITLEBLOCK_SCALE = 17088;     // 比例, shown only
// 确定 and 取消 are IDOK and IDCANCEL.

}  // namespace kelda
