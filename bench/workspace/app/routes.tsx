// The app's own routes with the tables workspace screens put on "/tables" and
// "/tables/:id", for measuring and looking at the workspace in the real host
// before the shell routes them.
import type { RouteObject } from "react-router";
import { routes as appRoutes } from "../../../frontend/shell/routes";
import { TableViewScreen } from "../../../frontend/tables/screen/TableViewScreen";
import { TablesLandingScreen } from "../../../frontend/tables/landing/TablesLandingScreen";

function withWorkspace(list: RouteObject[]): RouteObject[] {
  return list.map((route) => {
    if (route.path === "/tables") return { ...route, element: <TablesLandingScreen /> };
    if (route.path === "/tables/:id") return { ...route, element: <TableViewScreen /> };
    return route.children ? ({ ...route, children: withWorkspace(route.children) } as RouteObject) : route;
  });
}

export const routes = withWorkspace(appRoutes);
