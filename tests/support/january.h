// The demo company's January calculated through CA0411 as a portal script (its opening balances
// posted first): where the tests that run several portals on one company start from.
#pragma once

namespace testsupport {

inline constexpr const char* kCalculateJanuary = R"(sql update pl_CO_InitPost set isPosted = '1' where Item = 'MO'
modal frmStCost {
  answer OK 检查通过,符合计算条件。
  click ChkCmd
  answer OK 计算成功！但是发现有 7 个警告,详细请查看检查报告！
  click CmpCmd
  click CancelCmd
}
menu CA0411
)";

}  // namespace testsupport
