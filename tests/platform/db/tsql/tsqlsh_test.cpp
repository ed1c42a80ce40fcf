// The dialect shell end to end on a demo server folder: batches split on GO, result sets as
// tab-separated rows, one line per error, and the run goes on after an error.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/server/server.h"

namespace {

namespace fs = std::filesystem;

std::string RunShell(const std::string& args, const std::string& input, int* status) {
  fs::path in = fs::temp_directory_path() / ("tsqlsh-in-" + std::to_string(::getpid()) + ".sql");
  std::ofstream(in) << input;
  std::string cmd = std::string(TSQLSH_PATH) + " " + args + " " + in.string() + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  *status = pclose(p);
  fs::remove(in);
  return out;
}

// A server folder of its own, with the empty company the shell opens.
fs::path EmptyServer(const std::string& prefix) {
  fs::path dir = fs::temp_directory_path() / (prefix + std::to_string(::getpid()));
  fs::remove_all(dir);
  server::ServerOptions options;
  options.dbDir = MORVANE_DB_DIR;
  options.demo = false;
  server::CreateServerFolder(dir, options);
  return dir;
}

TEST(Tsqlsh, RunsBatchesAndGoesOnAfterAnError) {
  const fs::path dir = EmptyServer("morvane-tsqlsh-");
  int status = 0;
  std::string out = RunShell("--db " + dir.string(),
                             "create table #t (k int, c nvarchar(10))\n"
                             "insert into #t values (1, N'甲'), (2, null)\n"
                             "select k, c from #t order by k\n"
                             "GO\n"
                             "select 1/0 as x\n"
                             "go\n"
                             "select count(*) as n from #t where c = N'甲  '\n",
                             &status);
  EXPECT_EQ("k\tc\n1\t甲\n2\tNULL\n\n"
            "error: -2147217900: Divide by zero error encountered.\n"
            "n\n1\n\n",
            out);
  EXPECT_NE(0, status);  // a batch failed
  // GO n runs the batch n times; a bad count names its line and the batch it ends does not run;
  // a column without a name has an empty heading
  out = RunShell("--db " + dir.string(),
                 "create table #g (k int)\n"
                 "GO\n"
                 "insert into #g values (1)\n"
                 "go 3\n"
                 "insert into #g values (2)\n"
                 "GO x\n"
                 "select count(*), sum(k) as s from #g\n",
                 &status);
  EXPECT_EQ("error: -2147217900: Syntax error at line 6 near command 'GO x': the count of a GO must be a whole "
            "number from 1.\n"
            "\ts\n3\t3\n\n",
            out);
  EXPECT_NE(0, status);
  out = RunShell("--db " + dir.string() + " --trace", "select 'B' + 'x' as t\n", &status);
  EXPECT_NE(std::string::npos, out.find("-- SELECT tsql_add('B', 'x') COLLATE SQLSRV AS \"t\"")) << out;
  EXPECT_NE(std::string::npos, out.find("t\nBx\n")) << out;
  EXPECT_EQ(0, status);
  // a surrogate alone is refused as any text that is not UTF-8, and nothing is written
  out = RunShell("--db " + dir.string(),
                 "create table #u (c nvarchar(5))\n"
                 "insert into #u values (nchar(55296))\n"
                 "GO\n"
                 "select count(*) as n from #u\n",
                 &status);
  EXPECT_NE(std::string::npos, out.find("A text to be stored holds bytes that are not UTF-8 text (")) << out;
  EXPECT_NE(std::string::npos, out.find("n\n0\n")) << out;
  EXPECT_EQ(std::string::npos, out.find("\xED\xA0\x80")) << out;
  EXPECT_NE(0, status);
  fs::remove_all(dir);
}

// The shell gives SQL Server's answer or error for the rules of the case files (17_ to 24_): one
// example of each, through the account database's own connection.
TEST(Tsqlsh, GivesSqlServersAnswersForItsArithmeticAndTextRules) {
  const fs::path dir = EmptyServer("morvane-tsqlsh-rules-");
  int status = 0;
  const std::string out = RunShell("--db " + dir.string(),
                                   "declare @a decimal(18,4), @b decimal(18,4)\n"
                                   "set @a = 1234.4951\n"
                                   "set @b = 10000\n"
                                   "select cast(@a / @b as varchar(40)) as q\n"
                                   "GO\n"
                                   "create table #n (k int, name varchar(5))\n"
                                   "insert into #n values (2, 'b'), (1, 'a ')\n"
                                   "declare @v varchar(10)\n"
                                   "set @v = ''\n"
                                   "select @v = @v + rtrim(name) from #n order by k\n"
                                   "select @v as v, nullif('a', 'a  ') as n, count(*) as l from #n where name like 'a'\n"
                                   "GO\n"
                                   "select sum(k + 2147483000) as s from #n\n"
                                   "GO\n"
                                   "select cast(1234 as varchar(3)) as i, cast('$1,234.5' as money) as m, isnumeric(',') as c\n"
                                   "GO\n"
                                   "select concat('a', 1) as c, eomonth('2024-02-10') as e, try_cast('x' as int) as t\n"
                                   "GO\n"
                                   "create table #d (k int, d datetime)\n"
                                   "insert into #d values (1, '2024-01-05 10:00:00.005'), (2, '2024-01-05'), (3, '1899-12-30 06:00')\n"
                                   "select d from #d order by k\n",
                                   &status);
  EXPECT_EQ("q\n0.12344951000000000000\n\n"
            "v\tn\tl\nab\tNULL\t1\n\n"
            "error: -2147217900: Arithmetic overflow error converting expression to data type int.\n"
            "i\tm\tc\n*\t1234.5\t1\n\n"
            "c\te\tt\na1\t2024-02-29\tNULL\n\n"
            // a datetime as it is stored: its milliseconds on a step of 1/300 second
            "d\n2024-01-05 10:00:00.007\n2024-01-05\n1899-12-30 06:00:00\n\n",
            out);
  fs::remove_all(dir);
}

}  // namespace
