#pragma once
// Bitmaps and off-screen layers owned by a drawing context.

#include <memory>
#include <string>

#include "platform/graphics/irect.h"

class DrawBackend;
class IControl;

// A backend image; deleted with the last bitmap that refers to it (when its backend still exists).
class APIBitmap {
 public:
  APIBitmap(DrawBackend* backend, int image, int width, int height, float scale);
  ~APIBitmap();
  APIBitmap(const APIBitmap&) = delete;
  APIBitmap& operator=(const APIBitmap&) = delete;

  int GetImage() const { return mImage; }
  int W() const { return mWidth; }
  int H() const { return mHeight; }
  float GetScale() const { return mScale; }
  DrawBackend* GetBackend() const { return mBackend; }
  bool IsAlive() const { return !mLifetime.expired(); }

 private:
  DrawBackend* mBackend;
  std::weak_ptr<void> mLifetime;
  int mImage;
  int mWidth;
  int mHeight;
  float mScale;
};

// A picture loaded by name. Without image data (a missing or unreadable resource) W and H are 0 and
// GetAPIBitmap is null; drawing such a bitmap draws nothing.
class IBitmap {
 public:
  IBitmap() = default;
  IBitmap(std::shared_ptr<APIBitmap> bitmap, int nFrames, bool framesAreHorizontal, std::string name)
      : mBitmap(std::move(bitmap)), mNFrames(nFrames < 1 ? 1 : nFrames), mFramesAreHorizontal(framesAreHorizontal),
        mName(std::move(name)) {}

  // Width and height of the whole picture in pixels.
  int W() const { return mBitmap ? mBitmap->W() : 0; }
  int H() const { return mBitmap ? mBitmap->H() : 0; }
  int N() const { return mNFrames; }
  int FrameWidth() const { return mFramesAreHorizontal ? W() / mNFrames : W(); }
  int FrameHeight() const { return mFramesAreHorizontal ? H() : H() / mNFrames; }
  bool GetFramesAreHorizontal() const { return mFramesAreHorizontal; }
  APIBitmap* GetAPIBitmap() const { return mBitmap.get(); }
  bool IsValid() const { return mBitmap != nullptr; }
  const std::string& GetResourceName() const { return mName; }

 private:
  std::shared_ptr<APIBitmap> mBitmap;
  int mNFrames = 1;
  bool mFramesAreHorizontal = false;
  std::string mName;
};

// A cached drawing of one control's area. The owner marks it invalid when what it shows changed;
// IGraphics::CheckLayer then fails and the owner draws it again.
class ILayer {
 public:
  ILayer(DrawBackend* backend, int layer, const IControl* control, const IRECT& area, const IRECT& controlRect,
         float drawScale, float screenScale, int pixelWidth, int pixelHeight);
  ~ILayer();
  ILayer(const ILayer&) = delete;
  ILayer& operator=(const ILayer&) = delete;

  void Invalidate() { mInvalid = true; }
  bool IsInvalid() const { return mInvalid; }
  void SetInvalid(bool invalid) { mInvalid = invalid; }

  // The area the layer covers, in window coordinates (UI units).
  const IRECT& Bounds() const { return mArea; }
  // The rectangle of the control that made it, when it was made.
  const IRECT& ControlRect() const { return mControlRect; }
  float DrawScale() const { return mDrawScale; }
  float ScreenScale() const { return mScreenScale; }
  int PixelWidth() const { return mPixelWidth; }
  int PixelHeight() const { return mPixelHeight; }
  // True while the layer holds a drawing on a living backend.
  bool HasBitmap() const { return mLayer != 0 && !mLifetime.expired(); }
  int GetLayerHandle() const { return mLayer; }
  const IControl* GetControl() const { return mControl; }
  DrawBackend* GetBackend() const { return mBackend; }

 private:
  DrawBackend* mBackend;
  std::weak_ptr<void> mLifetime;
  int mLayer;
  const IControl* mControl;
  IRECT mArea;
  IRECT mControlRect;
  float mDrawScale;
  float mScreenScale;
  int mPixelWidth;
  int mPixelHeight;
  bool mInvalid = false;
};

using ILayerPtr = std::unique_ptr<ILayer>;
