/*
 * Ties backend image and layer handles to C++ object lifetime: each constructor takes a weak token
 * from the backend, and each destructor gives its handle back only while that token has not
 * expired.
 */
#include "platform/graphics/ilayer.h"

#include "platform/graphics/draw_backend.h"

APIBitmap::APIBitmap(DrawBackend* backend, int image, int width, int height, float scale)
    : mBackend(backend), mLifetime(backend ? backend->Lifetime() : std::weak_ptr<void>()), mImage(image),
      mWidth(width), mHeight(height), mScale(scale) {}

APIBitmap::~APIBitmap() {
  // The token is tested before mBackend is used, because a raw pointer cannot tell that its
  // backend is gone.
  if (mImage != 0 && !mLifetime.expired()) mBackend->DeleteImage(mImage);
}

ILayer::ILayer(DrawBackend* backend, int layer, const IControl* control, const IRECT& area, const IRECT& controlRect,
               float drawScale, float screenScale, int pixelWidth, int pixelHeight)
    : mBackend(backend), mLifetime(backend ? backend->Lifetime() : std::weak_ptr<void>()), mLayer(layer),
      mControl(control), mArea(area), mControlRect(controlRect), mDrawScale(drawScale), mScreenScale(screenScale),
      mPixelWidth(pixelWidth), mPixelHeight(pixelHeight) {}

ILayer::~ILayer() {
  if (mLayer != 0 && !mLifetime.expired()) mBackend->DeleteLayer(mLayer);
}
