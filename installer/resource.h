// Resource numbers of Teshin.
#pragma once

constexpr int IDD_ABOUTBOX = 100;              // CTeshinAboutDlg
constexpr int IDS_ABOUTBOX = 101;              // the window-menu item opening it
constexpr int IDD_TESHIN_DIALOG = 102;         // CTeshinDlg
constexpr int IDR_MAINFRAME = 128;             // the program icon
constexpr int IDC_ACADPATH = 1000;             // edit: the chosen acad.exe
constexpr int IDC_BROWSE = 1001;               // 文件选择
constexpr int IDC_INSTALL = 1003;              // 开始安装
constexpr int IDC_STATIC = -1;                 // labels
constexpr unsigned int IDM_ABOUTBOX = 0x0010;  // window-menu command of the about item
