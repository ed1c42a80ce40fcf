// What a Simplified Chinese login is told when the database refuses a write, written out once for
// the tests that read the box: the module's words around the data layer's detail, and a full disk
// as the data layer says it.
#pragma once

#include <string>

namespace testsupport {

// A full disk (or a database at its size limit), as the data layer says it.
inline const std::string kDiskFull = "数据库或其所在的磁盘已满，无法再写入。请释放该磁盘的空间后再试。";

// A save the database refused, nothing of it kept, with the data layer's `detail`.
inline std::string SaveRefused(const std::string& detail) {
  return "保存过程中发生异常，没有保存任何数据；窗口中输入的内容仍然保留。请检查输入后再保存；如果仍然出错，请把下面的"
         "详细信息告诉系统管理员。\r\n详细信息：" +
         detail;
}

}  // namespace testsupport
