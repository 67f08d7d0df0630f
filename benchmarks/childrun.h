#pragma once

#include <QByteArray>
#include <QList>

#include <sys/resource.h>

class ProcessTreeSampler;

// Runs the benchmark's own program (self) again as a child with the given arguments and
// collects what it writes to standard output. False when the child could not be started or did
// not exit with status 0. usage receives the CPU time of the child and of every process it
// waited for; a sampler, when given, watches the child's process tree while it runs.
bool runChild(const char *self, const QList<QByteArray> &arguments, QByteArray *output, rusage *usage,
              ProcessTreeSampler *sampler = nullptr);
