// The Qt front end's tests run on Qt's offscreen platform, on a screen as
// small as a window must fit, unless told otherwise.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    // One screen of 1024 x 600 pixels, the smallest a window must fit, at 96
    // dpi; or as SELVANTORA_TEST_SCREEN says ("2560x1600 2": its pixels and
    // the desktop's scale, 1.5 for 144 dpi); or, with SELVANTORA_TEST_DISPLAY
    // set, the desktop's own display.
    char config[] = "/tmp/selvantora-screen-XXXXXX";
    const int fd = ::mkstemp(config);
    int width = 1024, height = 600;
    double scale = 1;
    if (const QByteArray asked = qgetenv("SELVANTORA_TEST_SCREEN"); !asked.isEmpty()) {
        std::sscanf(asked.constData(), "%dx%d %lf", &width, &height, &scale);
        scale = std::max(1.0, scale);
    }
    // The platform places screens in pixels before the scale.
    const std::string screen = R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": )" +
                               std::to_string(static_cast<int>(width / scale)) + R"(, "height": )" +
                               std::to_string(static_cast<int>(height / scale)) +
                               R"(, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": )" +
                               QByteArray::number(scale).toStdString() + "}]}";
    if (fd < 0 ||
        ::write(fd, screen.data(), screen.size()) != static_cast<ssize_t>(screen.size())) {
        return 2;
    }
    ::close(fd);
    if (!qEnvironmentVariableIsSet("SELVANTORA_TEST_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + config);
    }
    int status = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        status = RUN_ALL_TESTS();
    }
    ::unlink(config);
    return status;
}
